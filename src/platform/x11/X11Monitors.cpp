#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

// Monitors as RandR lists them (its monitors, which include those a user set up by hand), the primary one
// first, and each one's work area from the window manager's _NET_WORKAREA where there is one.
namespace tessera::platform::x11 {

namespace {

// The desktop's area that panels leave free, or none.
bool workArea(Connection& x11, RECT& area)
{
    Atom property = XInternAtom(x11.display(), "_NET_WORKAREA", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x11.display(), x11.root(), property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return false;
    bool found = format == 32 && count == 4;
    if (found) {
        const long* values = reinterpret_cast<const long*>(data);
        area = RECT{std::int32_t(values[0]), std::int32_t(values[1]), std::int32_t(values[0] + values[2]),
                    std::int32_t(values[1] + values[3])};
    }
    XFree(data);
    return found;
}

RECT intersection(const RECT& a, const RECT& b)
{
    RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return both.right > both.left && both.bottom > both.top ? both : a;
}

} // namespace

std::vector<windowing::Monitor> monitors(windowing::Connection& connection)
{
    Connection& x11 = x11Of(connection);
    std::vector<windowing::Monitor> found;
    int event = 0;
    int error = 0;
    int count = 0;
    XRRMonitorInfo* listed = XRRQueryExtension(x11.display(), &event, &error)
                                 ? XRRGetMonitors(x11.display(), x11.root(), True, &count)
                                 : nullptr;
    for (int i = 0; i < count; ++i) {
        windowing::Monitor monitor;
        if (char* name = listed[i].name != None ? XGetAtomName(x11.display(), listed[i].name) : nullptr) {
            monitor.name = name;
            XFree(name);
        }
        monitor.area = RECT{listed[i].x, listed[i].y, listed[i].x + listed[i].width, listed[i].y + listed[i].height};
        monitor.primary = listed[i].primary;
        found.push_back(monitor);
    }
    if (listed)
        XRRFreeMonitors(listed);
    if (found.empty()) {
        windowing::Monitor screen;
        screen.name = "screen";
        POINT size = screenSize(connection);
        screen.area = RECT{0, 0, size.x, size.y};
        screen.primary = true;
        found.push_back(screen);
    }
    std::stable_partition(found.begin(), found.end(), [](const windowing::Monitor& m) { return m.primary; });
    if (std::none_of(found.begin(), found.end(), [](const windowing::Monitor& m) { return m.primary; }))
        found.front().primary = true;
    RECT free{};
    bool hasWorkArea = workArea(x11, free);
    for (windowing::Monitor& monitor : found)
        monitor.work = hasWorkArea ? intersection(monitor.area, free) : monitor.area;
    return found;
}

} // namespace tessera::platform::x11
