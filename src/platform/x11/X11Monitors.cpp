#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Monitors as RandR lists them (its monitors, which include those a user set up by hand), the primary one
// first, and each one's work area from the window manager's _NET_WORKAREA where there is one. A monitor's
// scale is the desktop's Xft.dpi where the resource database has one (the one setting X desktops share),
// else what its physical size says when that is believable.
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

// The first RandR event number, -1 before a connection asked for the events (the same for every
// connection to the server).
std::atomic<int> randrEventBase{-1};

// Xft.dpi from the resource database as it is now (the root window's RESOURCE_MANAGER, which xrdb sets;
// Xlib's own copy is the one of the connection's start); 0 when it is not set or not a number.
double resourceDpi(Connection& x11)
{
    Atom property = XInternAtom(x11.display(), "RESOURCE_MANAGER", True);
    if (property == None)
        return 0.0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x11.display(), x11.root(), property, 0, 1 << 20, False, XA_STRING, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return 0.0;
    std::string database(reinterpret_cast<const char*>(data), count);
    XFree(data);
    double dpi = 0.0;
    std::size_t start = 0;
    while (start < database.size()) {
        std::size_t end = database.find('\n', start);
        if (end == std::string::npos)
            end = database.size();
        std::string line = database.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Xft.dpi", 0) != 0)
            continue;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.find_first_not_of(" \t", 7) != colon)
            continue;
        char* parsed = nullptr;
        double value = std::strtod(line.c_str() + colon + 1, &parsed);
        if (parsed != line.c_str() + colon + 1 && value >= 24.0 && value <= 960.0)
            dpi = value;
    }
    return dpi;
}

// The dpi a monitor's physical size gives, in steps of 48 (half a scale) and at least 96; 96 when the
// size is missing or not believable: under 4 cm (some report their aspect ratio), a pixel size that is not
// about as tall as wide, or a density no screen has.
UINT physicalDpi(int width, int height, int millimetresWide, int millimetresHigh)
{
    if (millimetresWide < 40 || millimetresHigh < 40 || width <= 0 || height <= 0)
        return USER_DEFAULT_SCREEN_DPI;
    double across = width * 25.4 / millimetresWide;
    double down = height * 25.4 / millimetresHigh;
    if (std::abs(across - down) > 0.1 * std::max(across, down) || across < 50.0 || across > 600.0)
        return USER_DEFAULT_SCREEN_DPI;
    double steps = std::round((across + down) / 2.0 / 48.0);
    return std::max(USER_DEFAULT_SCREEN_DPI, UINT(steps) * 48);
}

// The refresh rate of the CRTC that shows the output, 0 when none does.
double outputRefreshRate(Connection& x11, XRRScreenResources* resources, RROutput output)
{
    XRROutputInfo* info = XRRGetOutputInfo(x11.display(), resources, output);
    if (!info)
        return 0.0;
    double rate = 0.0;
    if (info->crtc != None) {
        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x11.display(), resources, info->crtc)) {
            for (int i = 0; i < resources->nmode; ++i) {
                const XRRModeInfo& mode = resources->modes[i];
                if (mode.id == crtc->mode && mode.hTotal && mode.vTotal)
                    rate = double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal));
            }
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeOutputInfo(info);
    return rate;
}

// A monitor without outputs of its own (one set up by hand on part of the screen) is shown by the CRTC of
// the output whose monitor holds its top-left corner: that one's rate, else the first output's.
double refreshRate(Connection& x11, XRRScreenResources* resources, const XRRMonitorInfo& monitor)
{
    if (!resources)
        return 0.0;
    for (int i = 0; i < monitor.noutput; ++i)
        if (double rate = outputRefreshRate(x11, resources, monitor.outputs[i]))
            return rate;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(x11.display(), resources, resources->crtcs[i]);
        if (!crtc)
            continue;
        bool holds = crtc->mode != None && monitor.x >= crtc->x && monitor.y >= crtc->y &&
                     monitor.x < crtc->x + int(crtc->width) && monitor.y < crtc->y + int(crtc->height);
        double rate = 0.0;
        for (int m = 0; holds && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal && mode.vTotal)
                rate = double(mode.dotClock) / (double(mode.hTotal) * double(mode.vTotal));
        }
        XRRFreeCrtcInfo(crtc);
        if (rate > 0.0)
            return rate;
    }
    return 0.0;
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
    XRRScreenResources* resources = listed ? XRRGetScreenResourcesCurrent(x11.display(), x11.root()) : nullptr;
    double sharedDpi = resourceDpi(x11);
    for (int i = 0; i < count; ++i) {
        windowing::Monitor monitor;
        if (char* name = listed[i].name != None ? XGetAtomName(x11.display(), listed[i].name) : nullptr) {
            monitor.name = name;
            XFree(name);
        }
        monitor.area = RECT{listed[i].x, listed[i].y, listed[i].x + listed[i].width, listed[i].y + listed[i].height};
        monitor.primary = listed[i].primary;
        monitor.refreshRate = refreshRate(x11, resources, listed[i]);
        monitor.dpi = sharedDpi > 0.0
                          ? UINT(std::lround(sharedDpi))
                          : physicalDpi(listed[i].width, listed[i].height, listed[i].mwidth, listed[i].mheight);
        found.push_back(monitor);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    if (listed)
        XRRFreeMonitors(listed);
    if (found.empty()) {
        windowing::Monitor screen;
        screen.name = "screen";
        POINT size = screenSize(connection);
        screen.area = RECT{0, 0, size.x, size.y};
        screen.primary = true;
        screen.dpi = sharedDpi > 0.0 ? UINT(std::lround(sharedDpi))
                                     : physicalDpi(size.x, size.y, DisplayWidthMM(x11.display(), x11.screen()),
                                                   DisplayHeightMM(x11.display(), x11.screen()));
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

void watchDisplayChanges(Connection& x11)
{
    int event = 0;
    int error = 0;
    if (XRRQueryExtension(x11.display(), &event, &error)) {
        randrEventBase = event;
        XRRSelectInput(x11.display(), x11.root(),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
    // xrdb's changes of the resource database come as property changes of the root window, and a monitor
    // set up by hand (RandR's own monitors) only as a configure of it; other clients' selections on it are
    // their own.
    XWindowAttributes attributes{};
    XGetWindowAttributes(x11.display(), x11.root(), &attributes);
    XSelectInput(x11.display(), x11.root(), attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
}

bool translateDisplayEvent(Connection& x11, XEvent& event)
{
    if (event.type == ConfigureNotify) {
        if (event.xconfigure.window != x11.root())
            return false;
        windowing::displayChanged(x11);
        return true;
    }
    if (event.type == PropertyNotify) {
        if (event.xproperty.window != x11.root())
            return false;
        static const std::string watched[] = {"RESOURCE_MANAGER", "_NET_WORKAREA"};
        if (char* name = XGetAtomName(x11.display(), event.xproperty.atom)) {
            bool changed = std::any_of(std::begin(watched), std::end(watched),
                                       [&](const std::string& each) { return each == name; });
            XFree(name);
            if (changed)
                windowing::displayChanged(x11);
        }
        return true;
    }
    int base = randrEventBase.load();
    if (base < 0 || (event.type != base + RRScreenChangeNotify && event.type != base + RRNotify))
        return false;
    XRRUpdateConfiguration(&event);
    // Several events come for one change (the screen, each CRTC and output): the windows hear of it once the
    // last of them is read.
    if (XEventsQueued(x11.display(), QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(x11.display(), &next);
        if (next.type == base + RRScreenChangeNotify || next.type == base + RRNotify)
            return true;
    }
    windowing::displayChanged(x11);
    return true;
}

} // namespace tessera::platform::x11
