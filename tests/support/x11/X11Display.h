#pragma once

#include "../InputDriver.h"

// Xlib's display type, declared as Xlib does, so that this header brings none of Xlib's macros.
typedef struct _XDisplay Display;

namespace tessera::test {

// The input driver's own X connection, for tests of the X11 back end that look at windows from outside.
::Display* x11Display(const InputDriver& driver);

} // namespace tessera::test
