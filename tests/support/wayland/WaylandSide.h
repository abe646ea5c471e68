#pragma once

#include "../InputDriver.h"

#include <string>

struct _XDisplay;

// The Wayland side of the input driver: where the compositor shows the windows, from its scene graph (the
// test's own weston, Weston::current()). Its input devices are those of weston's X11 back end, which the X11
// side drives with XTest on the X display; with its headless back end there are none.
namespace tessera::test::wayland {

// Whether the process's windows are on Wayland.
bool active();
// The point of the window's client area on the compositor's output, which the X11 back end shows at the X
// screen's origin, one pixel a pixel.
bool screenPoint(platform::HWND window, int x, int y, int& screenX, int& screenY);
bool waitViewable(platform::HWND window);
// Gives weston's output window the X focus; the compositor gives its own to the window it activated last.
bool focus(_XDisplay* display, platform::HWND window);
InputDriver::Geometry geometry(platform::HWND window);
std::string title(platform::HWND window);
// Why the driver cannot act as the user's desktop does on a client's window (close requests, resizes, the
// size limits it keeps).
std::string desktopRequestsUnavailable();

} // namespace tessera::test::wayland
