/*
 * Switches a top-level window between its framed form and one that covers its monitor, keeping the
 * way back in the window's WindowState. Any window of the tree may be passed, as its root is what
 * changes.
 */
#include "WglWindowState.h"

namespace tessera::platform {

using wgl::native;

// Windows has no full-screen state of its own: the window loses its frame and covers its monitor, and gets
// both back from what was saved.
BOOL setFullScreen(HWND window, BOOL fullScreen)
{
    ::HWND top = ::GetAncestor(native(window), GA_ROOT);
    wgl::WindowState* state = top ? wgl::findWindowState(top) : nullptr;
    if (!state) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A repeated request has to stop here: entering twice would save the frameless style and the
    // monitor-sized placement over the real ones, and leaving could no longer restore the frame.
    if (bool(fullScreen) == state->fullScreen)
        return TRUE;
    if (fullScreen) {
        ::MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        state->savedPlacement.length = sizeof state->savedPlacement;
        if (!::GetWindowPlacement(top, &state->savedPlacement) ||
            !::GetMonitorInfoW(::MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor))
            return FALSE;
        state->savedStyle = ::GetWindowLongPtrW(top, GWL_STYLE);
        ::SetWindowLongPtrW(top, GWL_STYLE, state->savedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
        // The whole monitor, taskbar area included. Edges may be negative on a second monitor:
        // left -1920 and right 0 still give a width of 1920.
        const ::RECT& area = monitor.rcMonitor;
        ::SetWindowPos(top, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                       SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        ::SetWindowLongPtrW(top, GWL_STYLE, state->savedStyle);
        ::SetWindowPlacement(top, &state->savedPlacement);
        ::SetWindowPos(top, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    state->fullScreen = fullScreen;
    return TRUE;
}

} // namespace tessera::platform
