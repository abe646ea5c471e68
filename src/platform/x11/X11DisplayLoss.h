#pragma once

#include <X11/Xlib.h>

namespace tessera::platform::x11 {

// What happens when a connection to the X server breaks (the server gone, or the connection killed): it
// cannot be carried on, so the process ends at once with EXIT_CODE after a line on standard output naming
// the display. It ends without the static destructors, which the other threads may still be using.
class DisplayLoss {
public:
    // The exit code after the display was lost: that of an exception that ends the process (-1).
    static constexpr int EXIT_CODE = 255;

    // Takes over broken connections from Xlib. Once, before the first connection opens.
    static void installHandlers();

    // Says that the display is lost and ends the process. Safe in a signal handler.
    [[noreturn]] static void end(Display* display);

    // NOTE: the GL driver reads some of the server's replies without checking them, the first ones on each
    // connection above all: a server lost at that moment makes it follow a missing reply instead of
    // reporting the broken connection. While a guard lives on a thread, a segmentation fault there with
    // the guarded connection broken is taken for what it is, the display lost; any other goes on to the
    // handler that was there before.
    class Guard {
    public:
        explicit Guard(Display* display);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Display* outer;
    };
};

} // namespace tessera::platform::x11
