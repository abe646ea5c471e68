/*
 * Creates, changes, queries and destroys the X windows behind the toolkit's windows. createSurface
 * and recreateWithVisual both go through createServerWindow, then give a top-level window its
 * title, close protocol and input context. The Surface kept in the WindowState holds the X id,
 * visual and colormap, and the later calls reach the window through it, so createSurface has to
 * succeed first. Xlib buffers requests, so the functions that change what the user sees end with a
 * flush.
 */
#include "X11Window.h"

#include "X11Clipboard.h"
#include "X11ErrorTrap.h"
#include "X11Geometry.h"
#include "X11InputMethod.h"

#include <platform/Utf8.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace tessera::platform::x11 {

namespace {

// KeymapStateMask makes the server send the state of the whole keyboard right after a FocusIn, so
// keys pressed or released while another window had the focus can be noticed.
constexpr long topLevelEvents = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                                KeymapStateMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                EnterWindowMask | LeaveWindowMask;
// Key events are not selected on child windows: they reach the top-level window, which holds the focus.
constexpr long childEvents = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                             PointerMotionMask | EnterWindowMask | LeaveWindowMask;

::Window createServerWindow(Connection& connection, ::Window parent, const Geometry& geometry, Visual* visual,
                            int depth, Colormap colormap, const WindowState& window)
{
    XSetWindowAttributes attributes{};
    // No background: the server never clears the window, as the classes never erase theirs.
    attributes.background_pixmap = None;
    // The border is 0 wide but its pixel still has to be given: by default it is copied from the
    // parent, which is a BadMatch when the depths differ.
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    // ForgetGravity discards the contents on a resize, so the whole window is exposed again;
    // NorthWestGravity keeps the old pixels at the top left and exposes just what is new.
    attributes.bit_gravity = window.redrawsOnSize() ? ForgetGravity : NorthWestGravity;
    attributes.event_mask = window.isTopLevel() ? topLevelEvents : childEvents;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask;
    // XCreateWindow returns an id before the server has seen the request, so the id alone proves
    // nothing. Syncing the trap waits for the answer, and an error turns into 0 for the caller.
    ErrorTrap trap(connection.display());
    ::Window xid = XCreateWindow(
        connection.display(), parent, geometry.x, geometry.y, static_cast<unsigned>(serverExtent(geometry.width)),
        static_cast<unsigned>(serverExtent(geometry.height)), 0, depth, InputOutput, visual, mask, &attributes);
    if (trap.sync())
        return 0;
    return xid;
}

std::string latin1ToUtf8(const std::string& text)
{
    std::string utf8;
    // The loop variable is unsigned so that bytes from 0x80 up don't compare as negative. Those
    // become two bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// The Latin-1 form of UTF-8 text for WM_NAME, '?' for each character Latin-1 lacks.
std::string utf8ToLatin1(const std::string& text)
{
    std::string latin1;
    for (char32_t code : codePointsOfUtf8(text))
        latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
    return latin1;
}

// Titles are UTF-8 (_NET_WM_NAME), with WM_NAME in Latin-1 for desktops that read only that; bytes that are
// not UTF-8 are taken as Latin-1, as the titles of old programs are.
void storeTitle(Connection& connection, const WindowState& window, const std::string& title)
{
    Display* display = connection.display();
    bool isText = isUtf8(title);
    std::string latin1 = isText ? utf8ToLatin1(title) : title;
    std::string utf8 = isText ? title : latin1ToUtf8(title);
    XChangeProperty(display, xidOf(window), XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    XChangeProperty(display, xidOf(window), connection.netWmName, connection.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

// Without WM_DELETE_WINDOW among the protocols, a window manager closes the window by cutting off
// the client. The properties belong to the X window and not to the handle, so a recreated window
// needs them again.
void setTopLevelProperties(Connection& connection, const WindowState& window)
{
    Atom protocols[] = {connection.wmDeleteWindow};
    XSetWMProtocols(connection.display(), xidOf(window), protocols, 1);
    storeTitle(connection, window, window.currentTitle());
}

::Window parentXidOf(Connection& connection, const WindowState& window)
{
    WindowPointer parent = window.parent.lock();
    return parent ? xidOf(*parent) : connection.root();
}

} // namespace

void drain(windowing::Connection& connection)
{
    x11Of(connection).drainEvents();
}

void flush(windowing::Connection& connection, bool wait)
{
    // XSync waits until the server has handled every request sent so far; False keeps the events
    // that arrive meanwhile in the queue.
    if (wait)
        XSync(x11Of(connection).display(), False);
    else
        XFlush(x11Of(connection).display());
}

// Xlib answers from its own copy without a round trip; XRRUpdateConfiguration in
// translateDisplayEvent keeps that copy current.
POINT screenSize(windowing::Connection& connection)
{
    Connection& x11 = x11Of(connection);
    return POINT{DisplayWidth(x11.display(), x11.screen()), DisplayHeight(x11.display(), x11.screen())};
}

bool createSurface(windowing::Connection& connection, WindowState& window)
{
    Connection& x11 = x11Of(connection);
    Display* display = x11.display();
    Visual* visual = DefaultVisual(display, x11.screen());
    int depth = DefaultDepth(display, x11.screen());
    auto surface = std::make_unique<Surface>();
    surface->xid = createServerWindow(x11, parentXidOf(x11, window), window.currentGeometry(), visual, depth,
                                      DefaultColormap(display, x11.screen()), window);
    if (!surface->xid)
        return false;
    surface->visualId = XVisualIDFromVisual(visual);
    surface->depth = depth;
    // The surface has to be in place before the title is stored, since xidOf gives 0 for a window
    // without one. Its colormap stays 0 because the screen's default one is not ours to free.
    window.surface = std::move(surface);
    if (window.isTopLevel()) {
        setTopLevelProperties(x11, window);
        attachInputContext(x11, window);
    }
    return true;
}

void destroySurface(windowing::Connection& connection, WindowState& window, bool onServer)
{
    Connection& x11 = x11Of(connection);
    Surface& surface = surfaceOf(window);
    detachInputContext(window);
    forgetClipboardOwner(x11, surface.xid);
    // The server destroys the descendants with the window.
    if (onServer && !window.lost)
        XDestroyWindow(x11.display(), surface.xid);
    if (surface.colormap)
        XFreeColormap(x11.display(), surface.colormap);
    // Zeroed so that a second call can't free the same colormap twice.
    surface.colormap = 0;
}

void mapSurface(windowing::Connection& connection, WindowState& window, bool shown)
{
    Display* display = x11Of(connection).display();
    if (shown)
        XMapWindow(display, xidOf(window));
    else
        XUnmapWindow(display, xidOf(window));
    XFlush(display);
}

void configureSurface(windowing::Connection& connection, WindowState& window, const Geometry& from, const Geometry& to)
{
    Display* display = x11Of(connection).display();
    XWindowChanges changes{};
    unsigned int mask = 0;
    if (!to.samePosition(from)) {
        changes.x = to.x;
        changes.y = to.y;
        mask |= CWX | CWY;
    }
    if (!to.sameSize(from)) {
        changes.width = serverExtent(to.width);
        changes.height = serverExtent(to.height);
        mask |= CWWidth | CWHeight;
    }
    if (!mask)
        return;
    // NextRequest is the serial the following XConfigureWindow will carry, so no other request may
    // come between the two lines. If it is 500, anything stamped 499 or lower was sent before the
    // server handled this change.
    surfaceOf(window).configureSerial = NextRequest(display);
    XConfigureWindow(display, xidOf(window), mask, &changes);
    XFlush(display);
}

void setTitle(windowing::Connection& connection, WindowState& window, const std::string& title)
{
    storeTitle(x11Of(connection), window, title);
    XFlush(x11Of(connection).display());
}

void setSizeLimits(windowing::Connection& connection, WindowState& window, const MINMAXINFO& limits)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = limits.ptMinTrackSize.x;
    hints->min_height = limits.ptMinTrackSize.y;
    hints->max_width = limits.ptMaxTrackSize.x;
    hints->max_height = limits.ptMaxTrackSize.y;
    XSetWMNormalHints(x11Of(connection).display(), xidOf(window), hints);
    XFree(hints);
}

// The result is False when the pointer is on another screen, and x and y then say nothing about
// the window. The window's coordinates come first here, while Xlib puts the root's first.
bool queryPointerIn(Display* display, ::Window xid, int& x, int& y, int& rootX, int& rootY)
{
    ::Window root = 0;
    ::Window child = 0;
    unsigned int mask = 0;
    return XQueryPointer(display, xid, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

bool isPointerInside(windowing::Connection& connection, WindowState& window)
{
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    if (!queryPointerIn(x11Of(connection).display(), xidOf(window), x, y, rootX, rootY))
        return false;
    Geometry geometry = window.currentGeometry();
    // The right and bottom edges are outside: a width of 100 accepts x from 0 to 99, and an empty
    // window contains no point.
    return x >= 0 && y >= 0 && x < geometry.width && y < geometry.height;
}

void queryInput(windowing::Connection& connection, windowing::InputState& state)
{
    Connection& x11 = x11Of(connection);
    // One bit for each of the 256 keycodes: keycode 38 is bit 6 of byte 4. state.keys needs room
    // for all 32 bytes.
    char keys[32];
    XQueryKeymap(x11.display(), keys);
    std::memcpy(state.keys.data(), keys, sizeof keys);
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(x11.display(), x11.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    // X numbers the middle button 2 and the right one 3.
    state.pointer.mouseKeys = ((mask & Button1Mask) ? MK_LBUTTON : 0) | ((mask & Button2Mask) ? MK_MBUTTON : 0) |
                              ((mask & Button3Mask) ? MK_RBUTTON : 0);
}

// A round trip: the server answers for the window as it is now.
bool isSurfaceGone(windowing::Connection& connection, WindowState& window)
{
    Display* display = x11Of(connection).display();
    // Asking about a destroyed window raises BadWindow, which Xlib's default handler answers by
    // ending the program, so the trap has to be set before the query.
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(display, xidOf(window), &attributes);
    return trap.sync() != 0 || found == 0;
}

// X fixes a window's visual when it is created, so a second window is built and takes over. The
// old one is left untouched until the new one exists, and a failure up to there returns false with
// the window still usable.
bool recreateWithVisual(WindowState& window, Visual* visual, int depth)
{
    std::shared_ptr<windowing::Connection> shared = window.connection.lock();
    if (!shared || window.owner != currentThreadId())
        return false;
    Connection& connection = x11Of(*shared);
    Display* display = connection.display();
    Surface& surface = surfaceOf(window);
    // A visual other than the parent's needs a colormap made for it, or the creation fails with
    // BadMatch. The surface owns it from the assignment below on; before that, the failure path
    // has to free it.
    Colormap colormap = XCreateColormap(display, connection.root(), visual, AllocNone);
    ::Window xid = createServerWindow(connection, parentXidOf(connection, window), window.currentGeometry(), visual,
                                      depth, colormap, window);
    if (!xid) {
        XFreeColormap(display, colormap);
        return false;
    }
    // The children have to move before the old window is destroyed, because the server would
    // destroy them with it.
    for (const WindowPointer& child : window.children) {
        Geometry at = child->currentGeometry();
        XReparentWindow(display, xidOf(*child), xid, at.x, at.y);
    }
    ::Window previous = surface.xid;
    // The clipboard goes with the X window it was set on; the new one owns nothing yet.
    forgetClipboardOwner(connection, previous);
    surface.xid = xid;
    if (surface.colormap)
        XFreeColormap(display, surface.colormap);
    surface.colormap = colormap;
    surface.visualId = XVisualIDFromVisual(visual);
    surface.depth = depth;
    if (window.isTopLevel()) {
        // This writes to the window xidOf names, so it has to come after surface.xid is replaced.
        setTopLevelProperties(connection, window);
        attachInputContext(connection, window);
        // updateSizeHints takes a shared pointer and there is just a reference here, so the
        // registry is asked for one; a window no longer registered is skipped.
        if (WindowPointer self = windowing::WindowRegistry::instance().find(window.id))
            windowing::updateSizeHints(self);
    }
    // A new X window starts unmapped, whatever the old one was. It is mapped before the old one
    // goes.
    if (window.visible)
        XMapWindow(display, xid);
    XDestroyWindow(display, previous);
    // The new X window has none of the old one's pixels, so the contents have to be painted again.
    windowing::addInvalidArea(window, nullptr, true);
    XFlush(display);
    return true;
}

} // namespace tessera::platform::x11
