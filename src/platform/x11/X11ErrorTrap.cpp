/*
 * Chains the traps of a thread from inner to outer, so traps must end in reverse order; an error
 * goes to the innermost trap on its display.
 */
#include "X11ErrorTrap.h"

namespace tessera::platform::x11 {

namespace {

thread_local ErrorTrap* activeTrap = nullptr;

} // namespace

ErrorTrap::ErrorTrap(Display* display) : display(display), outer(activeTrap)
{
    activeTrap = this;
}

ErrorTrap::~ErrorTrap()
{
    activeTrap = outer;
}

int ErrorTrap::sync()
{
    // Pending errors reach handle during this round trip, before code is read.
    XSync(display, False);
    return code;
}

void ErrorTrap::installHandler()
{
    XSetErrorHandler(&ErrorTrap::handle);
}

int ErrorTrap::handle(Display* display, XErrorEvent* error)
{
    for (ErrorTrap* trap = activeTrap; trap; trap = trap->outer) {
        if (trap->display == display) {
            if (!trap->code)
                trap->code = error->error_code;
            break;
        }
    }
    return 0;
}

} // namespace tessera::platform::x11
