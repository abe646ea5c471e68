/*
 * Gives fatal paths direct Win32 ways to print text, park a thread for good and end the process,
 * bypassing C library buffering and exit handlers.
 */
#include "Win32Api.h"

#include <platform/Fatal.h>
#include <platform/runtime/FatalReport.h>

#include <cstring>

namespace tessera::platform {

[[noreturn]] void runtime::waitForEver()
{
    for (;;)
        ::Sleep(INFINITE);
}

void writeFatalText(const char* text)
{
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ::DWORD written = 0;
        // A write may take only part of the text, so the loop resumes after it; no progress ends
        // it.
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
