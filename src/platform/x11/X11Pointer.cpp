#include "X11Events.h"
#include "X11Window.h"

#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>

// The pointer grab of a connection: the capture of a drag, a window's confinement and its lock. X has one
// active grab per client, so the three make one: the capture's window takes the events, the confinement
// keeps the pointer inside the holding window, and a lock confines it to a 1 x 1 window at the pointer,
// with the device's motion read from XInput 2 raw events (which come whether the pointer moves or not).
namespace tessera::platform::x11 {

namespace {

constexpr unsigned int grabbedEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

bool hasRawInput(Connection& connection)
{
    PointerGrab& grab = connection.pointerGrab;
    if (grab.inputOpcode == 0) {
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 2;
        // Raw events come during grabs from version 2.1 on, and only to clients that announce it.
        bool present = XQueryExtension(connection.display(), "XInputExtension", &grab.inputOpcode, &event, &error);
        if (!present || XIQueryVersion(connection.display(), &major, &minor) != Success || major < 2 ||
            (major == 2 && minor < 2))
            grab.inputOpcode = -1;
    }
    return grab.inputOpcode > 0;
}

void selectRawMotion(Connection& connection, bool selected)
{
    unsigned char mask[XIMaskLen(XI_LASTEVENT)]{};
    if (selected)
        XISetMask(mask, XI_RawMotion);
    XIEventMask events{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
    XISelectEvents(connection.display(), connection.root(), &events, 1);
}

// One grab for the capture and the hold together; the capture's window (or a locked one) takes every
// event, a confinement alone lets them reach the window they happen in.
bool regrab(Connection& connection)
{
    PointerGrab& grab = connection.pointerGrab;
    Display* display = connection.display();
    ::Window grabWindow = grab.captured ? grab.captured : grab.holder;
    if (!grabWindow) {
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
        return true;
    }
    ::Window confineTo = None;
    if (grab.mode == POINTER_LOCKED)
        confineTo = grab.pin;
    else if (grab.mode == POINTER_CONFINED)
        confineTo = grab.holder;
    // NOTE: with owner events the server sends the grabbing client each raw event twice; a locked window
    // takes the pointer's events as a capture does.
    Bool ownerEvents = grab.captured || grab.mode == POINTER_LOCKED ? False : True;
    int status = XGrabPointer(display, grabWindow, ownerEvents, grabbedEvents, GrabModeAsync, GrabModeAsync, confineTo,
                              None, CurrentTime);
    return status == GrabSuccess;
}

void dropPin(Connection& connection)
{
    PointerGrab& grab = connection.pointerGrab;
    if (grab.pin)
        XDestroyWindow(connection.display(), grab.pin);
    grab.pin = 0;
}

// A 1 x 1 window at the pointer (at the nearest point of the window when the pointer is outside it); the
// device's position starts at its place on the screen.
bool placePin(Connection& connection, WindowState& window)
{
    PointerGrab& grab = connection.pointerGrab;
    Display* display = connection.display();
    ::Window xid = xidOf(window);
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    if (!queryPointerIn(display, xid, x, y, rootX, rootY))
        return false;
    Geometry geometry = window.currentGeometry();
    int pinX = std::clamp(x, 0, std::max(0, geometry.width - 1));
    int pinY = std::clamp(y, 0, std::max(0, geometry.height - 1));
    XSetWindowAttributes attributes{};
    grab.pin = XCreateWindow(display, xid, pinX, pinY, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    XMapWindow(display, grab.pin);
    grab.x = rootX - x + pinX;
    grab.y = rootY - y + pinY;
    return grab.pin != 0;
}

RawDevice describeDevice(Display* display, int id)
{
    RawDevice device;
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(display, id, &count);
    if (!info)
        return device;
    // NOTE: the server's test device (XTest) says its axes are relative but takes absolute moves too, and
    // its raw events then carry the place asked for.
    if (std::strstr(info[0].name, "XTEST"))
        device.kind = RawDevice::Kind::test;
    for (int i = 0; i < info[0].num_classes; ++i) {
        if (info[0].classes[i]->type != XIValuatorClass)
            continue;
        const auto* axis = reinterpret_cast<const XIValuatorClassInfo*>(info[0].classes[i]);
        if (axis->number > 1)
            continue;
        if (axis->mode == XIModeAbsolute && axis->max > axis->min && device.kind == RawDevice::Kind::relative)
            device.kind = RawDevice::Kind::absolute;
        device.minimum[axis->number] = axis->min;
        device.maximum[axis->number] = axis->max;
    }
    XIFreeDeviceInfo(info);
    return device;
}

RawDevice& deviceOf(Connection& connection, int id)
{
    PointerGrab& grab = connection.pointerGrab;
    auto found = grab.devices.find(id);
    if (found == grab.devices.end()) {
        RawDevice device = describeDevice(connection.display(), id);
        device.place[0] = grab.x;
        device.place[1] = grab.y;
        found = grab.devices.emplace(id, device).first;
    }
    return found->second;
}

// A test device's move names a place when the place lies near the last one it named, nearer than half
// its size as a delta: moves of a drag go a few pixels at a time, from where the pointer is.
bool namesPlace(const RawDevice& device, const bool present[2], const double value[2])
{
    double fromPlace = 0.0;
    double asDelta = 0.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (!present[axis])
            continue;
        double d = value[axis] - device.place[axis];
        fromPlace += d * d;
        asDelta += value[axis] * value[axis];
    }
    return 4.0 * fromPlace < asDelta;
}

// The motion of one raw event, as a delta in screen pixels (device units for a relative device).
void rawMotion(Connection& connection, const XIRawEvent& event, double& dx, double& dy)
{
    RawDevice& device = deviceOf(connection, event.sourceid);
    bool present[2]{false, false};
    double value[2]{0.0, 0.0};
    const double* raw = event.raw_values;
    for (int axis = 0; axis < event.valuators.mask_len * 8; ++axis) {
        if (!XIMaskIsSet(event.valuators.mask, axis))
            continue;
        double v = *raw++;
        if (axis < 2) {
            present[axis] = true;
            value[axis] = v;
        }
    }
    double delta[2]{0.0, 0.0};
    if (device.kind == RawDevice::Kind::absolute) {
        const int extent[2]{DisplayWidth(connection.display(), connection.screen()),
                            DisplayHeight(connection.display(), connection.screen())};
        for (int axis = 0; axis < 2; ++axis) {
            if (!present[axis])
                continue;
            double place =
                (value[axis] - device.minimum[axis]) / (device.maximum[axis] - device.minimum[axis]) * extent[axis];
            delta[axis] = place - device.place[axis];
            device.place[axis] = place;
        }
    } else if (device.kind == RawDevice::Kind::test && namesPlace(device, present, value)) {
        for (int axis = 0; axis < 2; ++axis) {
            if (!present[axis])
                continue;
            delta[axis] = value[axis] - device.place[axis];
            device.place[axis] = value[axis];
        }
    } else {
        for (int axis = 0; axis < 2; ++axis)
            delta[axis] = present[axis] ? value[axis] : 0.0;
    }
    dx = delta[0];
    dy = delta[1];
}

bool lock(Connection& connection, WindowState& window)
{
    if (!hasRawInput(connection) || !placePin(connection, window))
        return false;
    connection.pointerGrab.devices.clear();
    selectRawMotion(connection, true);
    connection.pointerGrab.holder = xidOf(window);
    connection.pointerGrab.mode = POINTER_LOCKED;
    return true;
}

} // namespace

void capturePointer(windowing::Connection& connection, WindowState* window)
{
    Connection& x11 = x11Of(connection);
    x11.pointerGrab.captured = window ? xidOf(*window) : 0;
    regrab(x11);
    XFlush(x11.display());
}

bool holdPointer(windowing::Connection& connection, WindowState& window, UINT mode)
{
    Connection& x11 = x11Of(connection);
    PointerGrab& grab = x11.pointerGrab;
    if (grab.mode == POINTER_LOCKED) {
        selectRawMotion(x11, false);
        dropPin(x11);
    }
    grab.holder = 0;
    grab.mode = POINTER_FREE;
    bool held = true;
    if (mode == POINTER_CONFINED) {
        grab.holder = xidOf(window);
        grab.mode = POINTER_CONFINED;
    } else if (mode == POINTER_LOCKED) {
        held = lock(x11, window);
    }
    if (!regrab(x11) && mode != POINTER_FREE) {
        // Another client holds the pointer, or the window is not on the screen.
        held = false;
        if (grab.mode == POINTER_LOCKED) {
            selectRawMotion(x11, false);
            dropPin(x11);
        }
        grab.holder = 0;
        grab.mode = POINTER_FREE;
        regrab(x11);
    }
    XFlush(x11.display());
    return held;
}

bool translateRawEvent(Connection& connection, XGenericEventCookie& cookie)
{
    PointerGrab& grab = connection.pointerGrab;
    if (grab.inputOpcode <= 0 || cookie.extension != grab.inputOpcode)
        return false;
    if (!XGetEventData(connection.display(), &cookie))
        return true;
    if (cookie.evtype == XI_RawMotion && grab.mode == POINTER_LOCKED) {
        double dx = 0.0;
        double dy = 0.0;
        rawMotion(connection, *static_cast<const XIRawEvent*>(cookie.data), dx, dy);
        if (WindowPointer window = connection.windowByXid(grab.holder))
            windowing::input::pointerMovedBy(connection, *window, connection.liveInput.pointer, dx, dy);
    }
    XFreeEventData(connection.display(), &cookie);
    return true;
}

} // namespace tessera::platform::x11
