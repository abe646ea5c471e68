#pragma once

#include "X11WindowState.h"

namespace tessera::platform::x11 {

// Sends WM_PAINT when the window has an invalid area. A procedure that leaves the area invalid (and
// invalidates nothing new meanwhile) has it validated, so an unpainted window does not paint forever.
LRESULT sendPaint(const WindowPointer& window);

} // namespace tessera::platform::x11
