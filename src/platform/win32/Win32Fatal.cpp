#include "Win32Api.h"

#include <atomic>
#include <cstring>

namespace tessera::platform {

namespace {

std::atomic<FatalHandler> installed{nullptr};

} // namespace

void setFatalHandler(FatalHandler handler)
{
    installed.store(handler);
}

void reportFatal(Fatal what, const char* detail)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            ::Sleep(INFINITE);
    }
    if (FatalHandler handler = installed.load())
        handler(what, detail ? detail : "");
    endProcessNow(FATAL_EXIT_CODE);
}

void writeFatalText(const char* text)
{
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ::DWORD written = 0;
        if (!::WriteFile(output, text, static_cast<::DWORD>(length), &written, nullptr) || written == 0)
            return;
        text += written;
        length -= written;
    }
}

void endProcessNow(int code)
{
    ::TerminateProcess(::GetCurrentProcess(), static_cast<::UINT>(code));
    for (;;)
        ::Sleep(INFINITE);
}

} // namespace tessera::platform
