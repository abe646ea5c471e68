#pragma once

#include <X11/Xlib.h>

#include <atomic>

namespace tessera::platform::x11 {

// What happens when a connection to the X server breaks. When the server has gone, nothing can be carried
// on: the loss is reported as fatal (platform/Fatal.h), naming the display, and the framework ends the
// process. When only the connection has gone (another client killed it) and it is a watched one, it is
// marked broken and the program carries on without it; an unwatched one is reported as well.
class DisplayLoss {
public:
    // Takes over broken connections from Xlib. Once, before the first connection opens.
    static void installHandlers();

    // A connection whose owner can do without it: `broken` is set when it breaks while the server stays.
    // From then on Xlib answers every call on it with a failure, without a request. Unwatched once it is
    // closed (closing a broken connection meets the break again); a later connection at the same address
    // keeps its own watch.
    static void watch(Display* display, std::atomic<bool>* broken);
    static void unwatch(Display* display, const std::atomic<bool>* broken);

    // Reports that the display is lost; does not return. Safe in a signal handler.
    [[noreturn]] static void end(Display* display);

    // NOTE: the GL driver reads some of the server's replies without checking them, the first ones on each
    // connection above all: a server lost at that moment makes it follow a missing reply instead of
    // reporting the broken connection. While a guard lives on a thread, a segmentation fault there with
    // the guarded connection broken is taken for what it is, the display lost; any other goes on to the
    // handler that was there before. A connection that another client killed while the server stays ends
    // the process as a closed window does (Fatal::WINDOW_CONNECTION_KILLED).
    class Guard {
    public:
        explicit Guard(Display* display);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // Whether the connection has already broken (killed, or the server gone), also before Xlib has
        // met the break: the driver must not be called on it, since it would wait for replies that will
        // not come.
        bool lost() const;

    private:
        Display* display;
        Display* outer;
        const std::atomic<bool>* outerBroken;
        const std::atomic<bool>* broken = nullptr;
    };
};

} // namespace tessera::platform::x11
