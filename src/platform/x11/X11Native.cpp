/*
 * Resolves a window handle to its X window id, or 0 once it is destroyed.
 */
#include "X11Native.h"

#include "X11WindowState.h"

namespace tessera::platform::x11 {

unsigned long nativeWindow(HWND handle)
{
    WindowPointer window = findWindow(handle);
    return window && !window->destroyed ? window->xid : 0;
}

} // namespace tessera::platform::x11
