/*
 * Lists the desktop's monitors by letting the system call addMonitor for each one; the callback
 * fills the vector that getMonitors passes through the data argument.
 */
#include <tessera/gui/Monitor.h>

#include <platform/Window.h>

namespace tessera::gui {

using namespace platform;

namespace {

// A RECT's right and bottom lie just outside it, so left 1920 and right 4480 give a width of 2560.
Rectangle rectangleOf(const RECT& area)
{
    return Rectangle{static_cast<float>(area.left), static_cast<float>(area.top),
                     static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top)};
}

BOOL addMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(data);
    MONITORINFOEXA info{};
    // The size tells the system that the larger structure, with the device name, is given.
    info.cbSize = sizeof info;
    if (getMonitorInfo(monitor, &info)) {
        Monitor found{String(info.szDevice),
                      rectangleOf(info.rcMonitor),
                      rectangleOf(info.rcWork),
                      (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                      static_cast<float>(getMonitorRefreshRate(monitor)),
                      static_cast<float>(getDpiForMonitor(monitor)) / static_cast<float>(USER_DEFAULT_SCREEN_DPI)};
        // The primary one first, the others in the system's order.
        if (found.primary)
            monitors.insert(monitors.begin(), found);
        else
            monitors.push_back(found);
    }
    // TRUE continues the enumeration, even past a monitor whose information could not be read.
    return TRUE;
}

} // namespace

std::vector<Monitor> getMonitors()
{
    std::vector<Monitor> monitors;
    enumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

} // namespace tessera::gui
