/*
 * Moves windows in and out of full screen, lists and describes monitors, and answers questions of
 * scale. Both full-screen calls end in changeFullScreen, which keeps the frame to return to in the
 * window's WindowState. The monitor calls translate between the portable records and the system's.
 * The scale calls look up newer system functions at run time and fall back to the screen's device
 * dpi, or to the plain call, where one is absent.
 */
#include "WglWindowState.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace tessera::platform {

using wgl::native;

namespace {

::HMONITOR nativeMonitor(HMONITOR monitor)
{
    return win32::handle_cast<::HMONITOR>(monitor);
}

// Declared ahead because the public functions below call it before its definition.
BOOL changeFullScreen(HWND window, BOOL fullScreen, ::HMONITOR chosen);

} // namespace

BOOL enumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback)
        return FALSE;
    // Carries the caller's callback and data through the system's single LPARAM. It can live on
    // the stack because EnumDisplayMonitors makes its calls before it returns.
    struct Call {
        MONITORENUMPROC callback;
        LPARAM data;
    } call{callback, data};
    auto each = [](::HMONITOR monitor, ::HDC context, ::LPRECT area, ::LPARAM pass) -> ::BOOL {
        const Call& forward = *reinterpret_cast<const Call*>(pass);
        // The callback's answer is passed on, so returning FALSE stops the enumeration.
        return forward.callback(win32::handle_cast<HMONITOR>(monitor), wgl::portable(context),
                                reinterpret_cast<RECT*>(area), forward.data);
    };
    return ::EnumDisplayMonitors(native(deviceContext), reinterpret_cast<const ::RECT*>(clip), each,
                                 reinterpret_cast<::LPARAM>(&call));
}

BOOL getMonitorInfo(HMONITOR monitor, MONITORINFOEXA* info)
{
    // The caller must set cbSize first; a smaller record is refused before anything is written to
    // it.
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
    // A long name is cut to leave room for the terminator, which std::string::copy does not write.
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
    // A null monitor means the one nearest to the window, as with setFullScreen.
    return changeFullScreen(window, TRUE, monitor ? nativeMonitor(monitor) : nullptr);
}

// Windows has no full-screen state of its own: the window loses its frame and covers its monitor, and gets
// both back from what was saved.
BOOL setFullScreen(HWND window, BOOL fullScreen)
{
    return changeFullScreen(window, fullScreen, nullptr);
}

namespace {

// Works on the top-level ancestor, so a child window may be passed. Styles are changed before
// SetWindowPos, whose SWP_FRAMECHANGED makes the system recompute the frame from them. On the way
// back the last SetWindowPos neither moves nor sizes; it is there for that flag alone.
BOOL changeFullScreen(HWND window, BOOL fullScreen, ::HMONITOR chosen)
{
    ::HWND top = ::GetAncestor(native(window), GA_ROOT);
    wgl::WindowState* state = top ? wgl::findWindowState(top) : nullptr;
    if (!state) {
        ::SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Nothing to do when the state already fits. A full-screen window given a chosen monitor goes
    // on, as it may have to move there; leaving full screen ignores the monitor.
    if (bool(fullScreen) == state->fullScreen && !(fullScreen && chosen))
        return TRUE;
    if (fullScreen) {
        // From one monitor to another the frame saved first stays the one to go back to.
        bool already = state->fullScreen;
        ::MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        // Both queries come before any change, so a failure leaves the window and its saved state
        // untouched.
        if (!::GetWindowPlacement(top, &placement) ||
            !::GetMonitorInfoW(chosen ? chosen : ::MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor))
            return FALSE;
        // Saving again while full screen would record the frameless style and the monitor-sized
        // placement, and the real frame would be lost.
        if (!already) {
            state->savedPlacement = placement;
            state->savedStyle = ::GetWindowLongPtrW(top, GWL_STYLE);
            state->savedExStyle = ::GetWindowLongPtrW(top, GWL_EXSTYLE);
        }
        // Edges too: the client area is to be the whole monitor.
        constexpr LONG_PTR edges = WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;
        ::SetWindowLongPtrW(top, GWL_STYLE, state->savedStyle & ~LONG_PTR(WS_OVERLAPPEDWINDOW));
        ::SetWindowLongPtrW(top, GWL_EXSTYLE, state->savedExStyle & ~edges);
        // The whole monitor, not the work area, so the taskbar's strip is covered too. Edges are
        // desktop coordinates: left 1920 and right 3840 give a width of 1920.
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
    // Set last: a window procedure called from within SetWindowPos still finds the old value.
    state->fullScreen = fullScreen;
    return TRUE;
}

} // namespace

} // namespace tessera::platform

// Scale: the process is aware of each monitor's dpi (per-monitor v2), set as the first window class is
// registered, so that the system never stretches its windows. The calls are looked up, as older systems
// lack them; without them every window is at the system's dpi.
namespace tessera::platform {

namespace {

// Null when the system lacks the function, so callers test the result. The name is not checked
// against the type: Function must match the real signature, WINAPI included.
template <typename Function>
Function userCall(const char* name)
{
    static ::HMODULE user = ::GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user, name))) : nullptr;
}

UINT deviceDpi()
{
    ::HDC screen = ::GetDC(nullptr);
    int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // Never 0, so callers can divide by it.
    return dpi > 0 ? UINT(dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

namespace wgl {

// Goes from the newest setting to the oldest. Systems that have the context call but not its
// second version refuse -4 and are given -3; those without the call get plain system-wide
// awareness. Later calls do nothing.
void becomeDpiAware()
{
    static std::once_flag done;
    std::call_once(done, [] {
        using SetContext = ::BOOL(WINAPI*)(::HANDLE);
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else _PER_MONITOR_AWARE.
        if (auto set = userCall<SetContext>("SetProcessDpiAwarenessContext")) {
            if (!set(reinterpret_cast<::HANDLE>(::INT_PTR(-4))))
                set(reinterpret_cast<::HANDLE>(::INT_PTR(-3)));
        } else if (auto aware = userCall<::BOOL(WINAPI*)()>("SetProcessDPIAware")) {
            aware();
        }
    });
}

} // namespace wgl

// Goes from the monitor to its device name and from there to the current display mode. The rate is
// in whole hertz, and 0.0 means unknown.
double getMonitorRefreshRate(HMONITOR monitor)
{
    ::MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(nativeMonitor(monitor), &info))
        return 0.0;
    ::DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!::EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        return 0.0;
    // 0 and 1 stand for the hardware's default rate.
    return mode.dmDisplayFrequency > 1 ? double(mode.dmDisplayFrequency) : 0.0;
}

UINT getDpiForMonitor(HMONITOR monitor)
{
    using GetDpi = ::HRESULT(WINAPI*)(::HMONITOR, int, ::UINT*, ::UINT*);
    // Loaded once and not freed, so the function's address stays valid.
    static ::HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
    auto get = shcore ? reinterpret_cast<GetDpi>(reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    ::UINT x = 0;
    ::UINT y = 0;
    // MDT_EFFECTIVE_DPI
    if (get && get(nativeMonitor(monitor), 0, &x, &y) == S_OK && x > 0)
        return x;
    // The same value for every monitor, as the screen's device context knows only one.
    return deviceDpi();
}

// 0 is kept for a handle that is no window; a valid window gets a positive dpi even if the
// system's call is absent or answers 0.
UINT getDpiForWindow(HWND window)
{
    if (!::IsWindow(native(window)))
        return 0;
    if (auto get = userCall<::UINT(WINAPI*)(::HWND)>("GetDpiForWindow"))
        if (::UINT dpi = get(native(window)))
            return dpi;
    return deviceDpi();
}

UINT getDpiForSystem()
{
    if (auto get = userCall<::UINT(WINAPI*)()>("GetDpiForSystem"))
        if (::UINT dpi = get())
            return dpi;
    return deviceDpi();
}

BOOL adjustWindowRectExForDpi(RECT* rectangle, DWORD style, BOOL menu, DWORD exStyle, UINT dpi)
{
    using Adjust = ::BOOL(WINAPI*)(::LPRECT, ::DWORD, ::BOOL, ::DWORD, ::UINT);
    if (auto adjust = userCall<Adjust>("AdjustWindowRectExForDpi"))
        return adjust(reinterpret_cast<::RECT*>(rectangle), style, menu, exStyle, dpi);
    // The dpi is not used here: the frame is measured at the system's own.
    return adjustWindowRectEx(rectangle, style, menu, exStyle);
}

} // namespace tessera::platform
