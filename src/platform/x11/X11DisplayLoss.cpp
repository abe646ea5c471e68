#include "X11DisplayLoss.h"

#include <platform/Fatal.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unordered_map>

namespace tessera::platform::x11 {

namespace {

thread_local Display* guardedDisplay = nullptr;
// The guarded connection's broken flag, when it is watched.
thread_local const std::atomic<bool>* guardedBroken = nullptr;
struct sigaction previousSegvAction {};

// Whether the server has gone from the connection: at its end, the socket reads an end of file (or the
// reset) without waiting.
bool isBroken(Display* display)
{
    // The peer's hang-up shows even while events it sent before are still unread.
    pollfd socket{ConnectionNumber(display), POLLIN | POLLRDHUP, 0};
    if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)))
        return true;
    char byte = 0;
    ssize_t peeked = recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

struct Watched {
    std::mutex lock;
    std::unordered_map<Display*, std::atomic<bool>*> connections;

    // Kept for the whole process: a connection may break while the static destructors run.
    static Watched& instance()
    {
        static Watched* watched = new Watched;
        return *watched;
    }
};

// A new connection tells a server that still serves from one that has gone (or is going).
bool serverAnswers(Display* display)
{
    Display* probe = XOpenDisplay(DisplayString(display));
    if (!probe)
        return false;
    XCloseDisplay(probe);
    return true;
}

// NOTE: by default Xlib ends the process with exit(1) once the handler returns: the code of a window closed
// by the user, and the static destructors then run under the other threads (the GL driver's among them)
// and crash. Every call on a broken connection comes here again.
int onBrokenConnection(Display* display)
{
    {
        Watched& watched = Watched::instance();
        std::lock_guard guard(watched.lock);
        auto found = watched.connections.find(display);
        if (found != watched.connections.end() && (found->second->load() || serverAnswers(display))) {
            found->second->store(true);
            return 0;
        }
    }
    DisplayLoss::end(display);
}

// Xlib's end of a broken connection, after the handler: a watched connection simply stays broken.
void carryOn(Display*, void*)
{
}

void onSegmentationFault(int signal, siginfo_t* information, void* context)
{
    int savedErrno = errno;
    if (Display* display = guardedDisplay; display && isBroken(display)) {
        // Marked broken with the server still there: only this connection was killed.
        if (guardedBroken && guardedBroken->load())
            reportFatal(Fatal::WINDOW_CONNECTION_KILLED, DisplayString(display));
        DisplayLoss::end(display);
    }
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

void DisplayLoss::watch(Display* display, std::atomic<bool>* broken)
{
    Watched& watched = Watched::instance();
    std::lock_guard guard(watched.lock);
    watched.connections[display] = broken;
    XSetIOErrorExitHandler(display, &carryOn, nullptr);
}

void DisplayLoss::unwatch(Display* display, const std::atomic<bool>* broken)
{
    Watched& watched = Watched::instance();
    std::lock_guard guard(watched.lock);
    auto found = watched.connections.find(display);
    if (found != watched.connections.end() && found->second == broken)
        watched.connections.erase(found);
}

// Every connection of the process breaks when the server goes: the first thread to learn of it reports it,
// and the framework ends the process; the others wait for that end.
void DisplayLoss::end(Display* display)
{
    reportFatal(Fatal::DISPLAY_LOST, DisplayString(display));
}

DisplayLoss::Guard::Guard(Display* display) : display(display), outer(guardedDisplay), outerBroken(guardedBroken)
{
    Watched& watched = Watched::instance();
    {
        std::lock_guard guard(watched.lock);
        auto found = watched.connections.find(display);
        broken = found != watched.connections.end() ? found->second : nullptr;
    }
    guardedDisplay = display;
    guardedBroken = broken;
}

DisplayLoss::Guard::~Guard()
{
    guardedDisplay = outer;
    guardedBroken = outerBroken;
}

bool DisplayLoss::Guard::lost() const
{
    return (broken && broken->load()) || isBroken(display);
}

} // namespace tessera::platform::x11
