/*
 * Last steps of a dying process, made with direct system calls rather than buffered stdio.
 */
#include <platform/Fatal.h>
#include <platform/runtime/FatalReport.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tessera::platform {

[[noreturn]] void runtime::waitForEver()
{
    // pause() returns after a handled signal, hence the loop.
    for (;;)
        pause();
}

void writeFatalText(const char* text)
{
    std::size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t written = ::write(STDOUT_FILENO, text, length);
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            // A write may be partial, so continue after what went out.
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
