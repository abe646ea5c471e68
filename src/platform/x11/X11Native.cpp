/*
 * Looks up a window handle's X window id, giving 0 for unknown or destroyed windows.
 */
#include "X11Native.h"

#include "X11Surface.h"

namespace tessera::platform::x11 {

unsigned long nativeWindow(HWND handle)
{
    WindowPointer window = windowing::findWindow(handle);
    return window && !window->destroyed ? xidOf(*window) : 0;
}

} // namespace tessera::platform::x11
