#include "WglWindowState.h"

namespace tessera::platform {

using wgl::native;
using wgl::portable;

// The system keeps the invalid area and coalesces the paints itself; invalidation from any thread is one
// of its own guarantees.
BOOL invalidateRect(HWND window, const RECT* rectangle, BOOL erase)
{
    return ::InvalidateRect(native(window), reinterpret_cast<const ::RECT*>(rectangle), erase);
}

BOOL validateRect(HWND window, const RECT* rectangle)
{
    return ::ValidateRect(native(window), reinterpret_cast<const ::RECT*>(rectangle));
}

HDC beginPaint(HWND window, PAINTSTRUCT* paint)
{
    return portable(::BeginPaint(native(window), reinterpret_cast<::PAINTSTRUCT*>(paint)));
}

BOOL endPaint(HWND window, const PAINTSTRUCT* paint)
{
    return ::EndPaint(native(window), reinterpret_cast<const ::PAINTSTRUCT*>(paint));
}

HDC getDC(HWND window)
{
    return window ? portable(::GetDC(native(window))) : nullptr;
}

int releaseDC(HWND window, HDC deviceContext)
{
    return ::ReleaseDC(native(window), native(deviceContext));
}

HWND windowFromDC(HDC deviceContext)
{
    return deviceContext ? portable(::WindowFromDC(native(deviceContext))) : nullptr;
}

} // namespace tessera::platform
