#pragma once

#include <platform/Handles.h>

// The X side of a window, for code that talks to the X server on its own (tests driving input).
namespace tessera::platform::x11 {

// The window's X window id; 0 for a stale handle. It changes when a pixel format recreates the window.
unsigned long nativeWindow(HWND window);

} // namespace tessera::platform::x11
