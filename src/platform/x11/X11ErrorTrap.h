#pragma once

#include <X11/Xlib.h>

namespace tessera::platform::x11 {

// Catches the X errors of the requests made while it lives on this thread, instead of letting the default
// handler end the process. One handler serves the whole process (installed once, before the first
// connection opens); errors that arrive while no trap is active are dropped.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has processed every request so far; answers the first error code (0: none).
    int sync();

    static void installHandler();

private:
    static int handle(Display* display, XErrorEvent* error);

    Display* display;
    ErrorTrap* outer;
    int code = 0;
};

} // namespace tessera::platform::x11
