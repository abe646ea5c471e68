#pragma once

#include "../InputDriver.h"

#include <string>

// Xlib's display type, declared as Xlib does, so that this header brings none of Xlib's macros.
typedef struct _XDisplay Display;

namespace tessera::test {

// The input driver's own X connection, for tests of the X11 back end that look at windows from outside.
::Display* x11Display(const InputDriver& driver);
// A property of the window made of 8-bit items of the type ("WM_NAME" of "STRING", ...), as its bytes;
// empty when the window has none.
std::string x11Property(const InputDriver& driver, platform::HWND window, const char* name, const char* type);

// Why a test that needs that connection skips where the windows are not on an X server.
constexpr const char* X11_ONLY = "looks at the windows from the X server's side, and the windows are headless here";

} // namespace tessera::test
