#pragma once

#include "../InputDriver.h"

// Xlib's display type, declared as Xlib does, so that this header brings none of Xlib's macros.
typedef struct _XDisplay Display;

namespace tessera::test {

// The input driver's own X connection, for tests of the X11 back end that look at windows from outside.
::Display* x11Display(const InputDriver& driver);

// Why a test that needs that connection skips where the windows are not on an X server.
constexpr const char* X11_ONLY = "looks at the windows from the X server's side, and the windows are headless here";

} // namespace tessera::test
