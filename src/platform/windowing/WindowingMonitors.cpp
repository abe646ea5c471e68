/*
 * Answers the Win32 monitor and dpi calls from the monitor list of a connection, and tells windows
 * when their scale or the display changes. Each query asks the display for the list again and
 * keeps no copy, so a handle is checked against the monitors of that moment. A window's monitor is
 * found by comparing its frame with the monitor areas, first by overlap and then by distance. The
 * dpi last told to a window stays in its record, where checkScale compares it with the current one
 * to decide whether WM_DPICHANGED is due.
 */
#include "WindowingConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Monitors of the back ends that are not Win32. A monitor's handle is its place in the display's list plus
// one: a handle kept over a change of monitors names whichever is at that place then, or none.
namespace tessera::platform::windowing {

namespace {

std::vector<Monitor> currentMonitors()
{
    std::shared_ptr<Connection> connection = Connection::forCurrentThread();
    if (!connection)
        return {};
    return connection->display().monitors(*connection);
}

HMONITOR handleOf(std::size_t index)
{
    // Index 0 becomes handle 1, so a null handle never names a monitor.
    return reinterpret_cast<HMONITOR>(index + 1);
}

long overlap(const RECT& a, const RECT& b)
{
    long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both extents are tested because two negative ones would multiply to a positive area.
    // Rectangles that only touch share nothing: 0..1920 and 1920..3840 overlap by a width of 0.
    return width > 0 && height > 0 ? width * height : 0;
}

long distance(const RECT& a, const RECT& b)
{
    // On each axis the gap between the facing edges counts, or 0 where the spans overlap. The
    // square is enough for comparing: gaps of 80 and 100 give 6400 + 10000 = 16400.
    long dx = std::max({0L, long(a.left) - long(b.right), long(b.left) - long(a.right)});
    long dy = std::max({0L, long(a.top) - long(b.bottom), long(b.top) - long(a.bottom)});
    return dx * dx + dy * dy;
}

// The monitor that holds most of the frame, else the nearest; monitors.size() when there is none.
std::size_t monitorOf(const std::vector<Monitor>& monitors, const RECT& frame)
{
    std::size_t best = monitors.size();
    long most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        long shared = overlap(monitors[i].area, frame);
        // Of equal shares the earliest monitor in the list wins, as the comparison is strict.
        if (shared > most) {
            most = shared;
            best = i;
        }
    }
    if (best < monitors.size() || monitors.empty())
        return best;
    best = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i)
        if (distance(monitors[i].area, frame) < distance(monitors[best].area, frame))
            best = i;
    return best;
}

const Monitor* monitorByHandle(const std::vector<Monitor>& monitors, HMONITOR monitor)
{
    std::size_t index = reinterpret_cast<std::uintptr_t>(monitor);
    return index >= 1 && index <= monitors.size() ? &monitors[index - 1] : nullptr;
}

// The dpi of the monitor the top-level window is on; 0 when it cannot be told.
UINT dpiOf(Connection& connection, const WindowState& window)
{
    std::vector<Monitor> monitors = connection.display().monitors(connection);
    Geometry geometry = window.currentGeometry();
    // An extent of 0 is taken as 1, so that a window without a size still overlaps the monitor its
    // corner lies on.
    RECT frame{geometry.x, geometry.y, geometry.x + std::max(geometry.width, 1),
               geometry.y + std::max(geometry.height, 1)};
    std::size_t index = monitorOf(monitors, frame);
    // An empty list gives the default dpi, so a 0 can only come from a monitor's own dpi field.
    return index < monitors.size() ? monitors[index].dpi : USER_DEFAULT_SCREEN_DPI;
}

// The window at the new dpi keeps its top-left corner and its size in units of the scale, as the system
// suggests it on Win32.
RECT suggestion(const WindowState& window, UINT from, UINT to)
{
    Geometry geometry = window.currentGeometry();
    // Adding half the divisor rounds to the nearest unit: 101 units going from 96 to 144 dpi give
    // (14544 + 48) / 96 = 152. The product is formed in 64 bits so that it cannot overflow an int.
    // `from` must not be 0, which checkScale makes sure of by returning early.
    auto scaled = [&](int extent) { return int((std::int64_t(extent) * to + from / 2) / from); };
    return RECT{geometry.x, geometry.y, geometry.x + scaled(geometry.width), geometry.y + scaled(geometry.height)};
}

} // namespace

void checkScale(const WindowPointer& window)
{
    if (!window || !window->isTopLevel() || window->destroyed || window->lost)
        return;
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return;
    UINT dpi = dpiOf(*connection, *window);
    if (dpi == 0 || dpi == window->dpi)
        return;
    UINT before = window->dpi;
    // Stored before the message is posted, so a second check at the same scale finds no difference
    // and posts nothing.
    window->dpi = dpi;
    // The window was made at the scale it first found; only changes are told.
    if (before == 0)
        return;
    // The message carries the address of this rectangle and is handled later, so it has to live in
    // the window's record and not on the stack.
    window->dpiSuggestion = suggestion(*window, before, dpi);
    connection->post(*window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&window->dpiSuggestion));
}

void displayChanged(Connection& connection)
{
    POINT screen = connection.display().screenSize(connection);
    std::vector<WindowPointer> windows = connection.allWindows();
    for (const WindowPointer& window : windows) {
        if (!window->isTopLevel() || window->destroyed)
            continue;
        // Posted ahead of checkScale, so a window is told of the new screen before any
        // WM_DPICHANGED that comes with it.
        connection.post(*window, WM_DISPLAYCHANGE, 24, MAKELPARAM(screen.x, screen.y));
        checkScale(window);
    }
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

BOOL enumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    // A request limited to a device context or a clip rectangle is refused, not answered with the
    // full list.
    if (!callback || deviceContext || clip)
        return FALSE;
    std::vector<Monitor> monitors = currentMonitors();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        RECT area = monitors[i].area;
        if (!callback(handleOf(i), nullptr, &area, data))
            break;
    }
    return TRUE;
}

BOOL getMonitorInfo(HMONITOR monitor, MONITORINFOEXA* info)
{
    // The device name is always written, so a caller that passes the size of the shorter
    // MONITORINFO is refused.
    if (!info || info->cbSize < sizeof(MONITORINFOEXA))
        return FALSE;
    std::vector<Monitor> monitors = currentMonitors();
    std::size_t index = reinterpret_cast<std::uintptr_t>(monitor);
    if (index < 1 || index > monitors.size())
        return FALSE;
    const Monitor& found = monitors[index - 1];
    info->rcMonitor = found.area;
    info->rcWork = found.work;
    info->dwFlags = found.primary ? MONITORINFOF_PRIMARY : 0;
    // A long name is cut to leave room for the terminating zero.
    std::size_t length = std::min(found.name.size(), sizeof info->szDevice - 1);
    std::memcpy(info->szDevice, found.name.data(), length);
    info->szDevice[length] = 0;
    return TRUE;
}

HMONITOR monitorFromWindow(HWND handle, DWORD flags)
{
    RECT frame{};
    if (!getWindowRect(handle, &frame))
        return nullptr;
    std::vector<Monitor> monitors = currentMonitors();
    // The overlap is searched here first because monitorOf falls back to the nearest monitor by
    // itself, and its answer would not show whether the flags apply.
    std::size_t best = monitors.size();
    long most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        long shared = overlap(monitors[i].area, frame);
        if (shared > most) {
            most = shared;
            best = i;
        }
    }
    if (best < monitors.size())
        return handleOf(best);
    if (monitors.empty() || flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return handleOf(0);
    return handleOf(monitorOf(monitors, frame));
}

double getMonitorRefreshRate(HMONITOR monitor)
{
    std::vector<Monitor> monitors = currentMonitors();
    // The result points into the local list and must not outlive it.
    const Monitor* found = monitorByHandle(monitors, monitor);
    return found ? found->refreshRate : 0.0;
}

UINT getDpiForMonitor(HMONITOR monitor)
{
    std::vector<Monitor> monitors = currentMonitors();
    const Monitor* found = monitorByHandle(monitors, monitor);
    return found ? found->dpi : USER_DEFAULT_SCREEN_DPI;
}

UINT getDpiForWindow(HWND handle)
{
    WindowPointer window = topLevelOf(findOwnWindow(handle));
    std::shared_ptr<Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection)
        return 0;
    // Worked out from the window's present position, so it can differ from window->dpi until
    // checkScale has run.
    return dpiOf(*connection, *window);
}

UINT getDpiForSystem()
{
    std::vector<Monitor> monitors = currentMonitors();
    return monitors.empty() ? USER_DEFAULT_SCREEN_DPI : monitors.front().dpi;
}

BOOL adjustWindowRectExForDpi(RECT* rectangle, DWORD style, BOOL menu, DWORD exStyle, UINT)
{
    return adjustWindowRectEx(rectangle, style, menu, exStyle);
}

} // namespace tessera::platform
