#include "X11DisplayLoss.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace tessera::platform::x11 {

namespace {

thread_local Display* guardedDisplay = nullptr;
struct sigaction previousSegvAction {};

void writeText(const char* text)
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

// Whether the server has gone from the connection: at its end, the socket reads an end of file (or the
// reset) without waiting.
bool isBroken(Display* display)
{
    char byte = 0;
    ssize_t peeked = recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// NOTE: Xlib ends the process with exit(1) once this returns: the code of a window closed by the user, and
// the static destructors then run under the other threads (the GL driver's among them) and crash.
int onBrokenConnection(Display* display)
{
    DisplayLoss::end(display);
}

void onSegmentationFault(int signal, siginfo_t* information, void* context)
{
    int savedErrno = errno;
    if (Display* display = guardedDisplay; display && isBroken(display))
        DisplayLoss::end(display);
    errno = savedErrno;
    if (previousSegvAction.sa_flags & SA_SIGINFO) {
        previousSegvAction.sa_sigaction(signal, information, context);
        return;
    }
    if (previousSegvAction.sa_handler != SIG_DFL && previousSegvAction.sa_handler != SIG_IGN) {
        previousSegvAction.sa_handler(signal);
        return;
    }
    // Returning runs the faulting instruction again, now with the default action.
    sigaction(SIGSEGV, &previousSegvAction, nullptr);
}

} // namespace

void DisplayLoss::installHandlers()
{
    XSetIOErrorHandler(&onBrokenConnection);
    struct sigaction action {};
    action.sa_sigaction = &onSegmentationFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previousSegvAction);
}

// Every connection of the process breaks when the server goes: the first thread to learn of it says so and
// ends the process; the others wait here for that end.
void DisplayLoss::end(Display* display)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            pause();
    }
    // Straight to the descriptor: the stream's lock may be held by a thread that will not come back.
    writeText("Lost the connection to the X display \"");
    writeText(DisplayString(display));
    writeText("\".\n");
    _exit(EXIT_CODE);
}

DisplayLoss::Guard::Guard(Display* display) : outer(guardedDisplay)
{
    guardedDisplay = display;
}

DisplayLoss::Guard::~Guard()
{
    guardedDisplay = outer;
}

} // namespace tessera::platform::x11
