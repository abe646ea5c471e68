#include <platform/Fatal.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tessera::platform {

namespace {

std::atomic<FatalHandler> installed{nullptr};
static_assert(std::atomic<FatalHandler>::is_always_lock_free, "the handler is read inside signal handlers");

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
            pause();
    }
    if (FatalHandler handler = installed.load())
        handler(what, detail ? detail : "");
    _exit(FATAL_EXIT_CODE);
}

void writeFatalText(const char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            text += written;
            length -= static_cast<std::size_t>(written);
        }
    }
}

void endProcessNow(int code)
{
    _exit(code);
}

} // namespace tessera::platform
