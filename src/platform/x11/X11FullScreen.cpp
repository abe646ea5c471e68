#include <platform/Window.h>

#include "X11Connection.h"
#include "X11ErrorTrap.h"

#include <X11/Xatom.h>

#include <mutex>
#include <unordered_map>

namespace tessera::platform::x11 {

namespace {

constexpr long NET_WM_STATE_REMOVE = 0;
constexpr long NET_WM_STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;

// Where each window managed without a window manager stood before it covered the screen.
std::mutex savedLock;
std::unordered_map<std::uintptr_t, RECT> savedFrames;

WindowPointer topLevelOf(WindowPointer window)
{
    while (window && !window->isTopLevel())
        window = window->parent.lock();
    return window;
}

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

BOOL askWindowManager(Connection& connection, const WindowState& window, bool fullScreen)
{
    Display* display = connection.display();
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    if (!window.visible) {
        // An unmapped window carries the state it wants shown with it.
        if (fullScreen)
            XChangeProperty(display, window.xid, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&full), 1);
        else
            XDeleteProperty(display, window.xid, state);
        XFlush(display);
        return TRUE;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.xid;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = fullScreen ? NET_WM_STATE_ADD : NET_WM_STATE_REMOVE;
    event.xclient.data.l[1] = long(full);
    event.xclient.data.l[3] = SOURCE_APPLICATION;
    XSendEvent(display, connection.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    return TRUE;
}

// Without a window manager nobody answers the request above, and nothing frames or places the window:
// covering the screen with it is all that full screen means.
BOOL coverScreen(Connection& connection, const WindowState& window, bool fullScreen)
{
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    RECT frame{};
    {
        std::lock_guard guard(savedLock);
        auto saved = savedFrames.find(window.id);
        if (fullScreen) {
            if (saved != savedFrames.end())
                return TRUE;
            if (!getWindowRect(window.handle(), &frame))
                return FALSE;
            savedFrames.emplace(window.id, frame);
            frame = RECT{0, 0, DisplayWidth(connection.display(), connection.screen()),
                         DisplayHeight(connection.display(), connection.screen())};
        } else {
            if (saved == savedFrames.end())
                return TRUE;
            frame = saved->second;
            savedFrames.erase(saved);
        }
    }
    return setWindowPos(window.handle(), nullptr, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, flags);
}

} // namespace

} // namespace tessera::platform::x11

namespace tessera::platform {

BOOL setFullScreen(HWND handle, BOOL fullScreen)
{
    x11::WindowPointer window = x11::topLevelOf(x11::findOwnWindow(handle));
    std::shared_ptr<x11::Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection)
        return FALSE;
    if (x11::hasWindowManager(*connection))
        return x11::askWindowManager(*connection, *window, fullScreen);
    return x11::coverScreen(*connection, *window, fullScreen);
}

} // namespace tessera::platform
