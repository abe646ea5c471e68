#include "WglWindowState.h"

#include <algorithm>
#include <string>

namespace tessera::platform {

using wgl::native;

namespace {

::HMONITOR nativeMonitor(HMONITOR monitor)
{
    return win32::handle_cast<::HMONITOR>(monitor);
}

BOOL changeFullScreen(HWND window, BOOL fullScreen, ::HMONITOR chosen);

} // namespace

BOOL enumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    struct Call {
        MONITORENUMPROC callback;
        LPARAM data;
    } call{callback, data};
    auto each = [](::HMONITOR monitor, ::HDC context, ::LPRECT area, ::LPARAM pass) -> ::BOOL {
        const Call& forward = *reinterpret_cast<const Call*>(pass);
        return forward.callback(win32::handle_cast<HMONITOR>(monitor), wgl::portable(context),
                                reinterpret_cast<RECT*>(area), forward.data);
    };
    return ::EnumDisplayMonitors(native(deviceContext), reinterpret_cast<const ::RECT*>(clip), each,
                                 reinterpret_cast<::LPARAM>(&call));
}

BOOL getMonitorInfo(HMONITOR monitor, MONITORINFOEXA* info)
{
    if (!info || info->cbSize < sizeof(MONITORINFOEXA))
        return FALSE;
    ::MONITORINFOEXW wide{};
    wide.cbSize = sizeof wide;
    if (!::GetMonitorInfoW(nativeMonitor(monitor), &wide))
        return FALSE;
    info->rcMonitor = RECT{wide.rcMonitor.left, wide.rcMonitor.top, wide.rcMonitor.right, wide.rcMonitor.bottom};
    info->rcWork = RECT{wide.rcWork.left, wide.rcWork.top, wide.rcWork.right, wide.rcWork.bottom};
    info->dwFlags = wide.dwFlags;
    std::string name = win32::narrow(wide.szDevice);
    std::size_t length = std::min(name.size(), sizeof info->szDevice - 1);
    name.copy(info->szDevice, length);
    info->szDevice[length] = 0;
    return TRUE;
}

HMONITOR monitorFromWindow(HWND window, DWORD flags)
{
    return win32::handle_cast<HMONITOR>(::MonitorFromWindow(native(window), flags));
}

BOOL setFullScreenOn(HWND window, HMONITOR monitor)
{
    return changeFullScreen(window, TRUE, monitor ? nativeMonitor(monitor) : nullptr);
}

// Windows has no full-screen state of its own: the window loses its frame and covers its monitor, and gets
// both back from what was saved.
BOOL setFullScreen(HWND window, BOOL fullScreen)
{
    return changeFullScreen(window, fullScreen, nullptr);
}

namespace {

BOOL changeFullScreen(HWND window, BOOL fullScreen, ::HMONITOR chosen)
{
    ::HWND top = ::GetAncestor(native(window), GA_ROOT);
    wgl::WindowState* state = top ? wgl::findWindowState(top) : nullptr;
    if (!state) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (bool(fullScreen) == state->fullScreen && !(fullScreen && chosen))
        return TRUE;
    if (fullScreen) {
        // From one monitor to another the frame saved first stays the one to go back to.
        bool already = state->fullScreen;
        ::MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!::GetWindowPlacement(top, &placement) ||
            !::GetMonitorInfoW(chosen ? chosen : ::MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor))
            return FALSE;
        if (!already) {
            state->savedPlacement = placement;
            state->savedStyle = ::GetWindowLongPtrW(top, GWL_STYLE);
            state->savedExStyle = ::GetWindowLongPtrW(top, GWL_EXSTYLE);
        }
        // Edges too: the client area is to be the whole monitor.
        constexpr LONG_PTR edges = WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;
        ::SetWindowLongPtrW(top, GWL_STYLE, state->savedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
        ::SetWindowLongPtrW(top, GWL_EXSTYLE, state->savedExStyle & ~edges);
        const ::RECT& area = monitor.rcMonitor;
        ::SetWindowPos(top, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        ::SetWindowLongPtrW(top, GWL_STYLE, state->savedStyle);
        ::SetWindowLongPtrW(top, GWL_EXSTYLE, state->savedExStyle);
        ::SetWindowPlacement(top, &state->savedPlacement);
        ::SetWindowPos(top, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    state->fullScreen = fullScreen;
    return TRUE;
}

} // namespace

} // namespace tessera::platform
