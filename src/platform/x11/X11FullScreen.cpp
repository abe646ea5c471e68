#include <platform/Window.h>

#include "X11Connection.h"
#include "X11ErrorTrap.h"
#include "X11Window.h"

#include <X11/Xatom.h>

namespace tessera::platform::x11 {

namespace {

constexpr long NET_WM_STATE_REMOVE = 0;
constexpr long NET_WM_STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;

::Window windowProperty(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    ::Window value = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        value = *reinterpret_cast<::Window*>(data);
    if (data)
        XFree(data);
    return value;
}

// An EWMH window manager names a check window on the root, which names itself in turn; a stale name left
// by a manager that has gone fails the second look.
bool hasWindowManager(Connection& connection)
{
    Display* display = connection.display();
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    ErrorTrap trap(display);
    ::Window named = windowProperty(display, connection.root(), check);
    bool alive = named && windowProperty(display, named, check) == named;
    return trap.sync() == 0 && alive;
}

void askWindowManager(Connection& connection, const WindowState& window, bool fullScreen)
{
    Display* display = connection.display();
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!window.visible) {
        // An unmapped window carries the state it wants shown with it.
        if (fullScreen)
            XChangeProperty(display, xidOf(window), state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&full), 1);
        else
            XDeleteProperty(display, xidOf(window), state);
        XFlush(display);
        return;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xidOf(window);
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = fullScreen ? NET_WM_STATE_ADD : NET_WM_STATE_REMOVE;
    event.xclient.data.l[1] = long(full);
    event.xclient.data.l[3] = SOURCE_APPLICATION;
    XSendEvent(display, connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace

// Without a window manager nobody would answer the request: the core then covers the screen itself.
bool askFullScreen(windowing::Connection& connection, WindowState& window, bool fullScreen)
{
    Connection& x11 = x11Of(connection);
    if (!hasWindowManager(x11))
        return false;
    askWindowManager(x11, window, fullScreen);
    return true;
}

} // namespace tessera::platform::x11
