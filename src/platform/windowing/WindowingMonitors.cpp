#include "WindowingConnection.h"

#include <algorithm>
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
    return reinterpret_cast<HMONITOR>(index + 1);
}

long overlap(const RECT& a, const RECT& b)
{
    long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

long distance(const RECT& a, const RECT& b)
{
    long dx = std::max({0L, long(a.left) - long(b.right), long(b.left) - long(a.right)});
    long dy = std::max({0L, long(a.top) - long(b.bottom), long(b.top) - long(a.bottom)});
    return dx * dx + dy * dy;
}

} // namespace

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

BOOL enumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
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
    best = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i)
        if (distance(monitors[i].area, frame) < distance(monitors[best].area, frame))
            best = i;
    return handleOf(best);
}

} // namespace tessera::platform
