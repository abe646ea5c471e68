#include "X11Events.h"

#include "X11Clipboard.h"
#include "X11Connection.h"
#include "X11Geometry.h"
#include "X11InputMethod.h"
#include "X11Keyboard.h"
#include "X11Window.h"

#include <X11/Xutil.h>

namespace tessera::platform::x11 {

namespace {

windowing::PointerState pointerState(unsigned int mask)
{
    windowing::PointerState state;
    if (mask & Button1Mask)
        state.mouseKeys |= MK_LBUTTON;
    if (mask & Button2Mask)
        state.mouseKeys |= MK_MBUTTON;
    if (mask & Button3Mask)
        state.mouseKeys |= MK_RBUTTON;
    if (mask & ShiftMask)
        state.mouseKeys |= MK_SHIFT;
    if (mask & ControlMask)
        state.mouseKeys |= MK_CONTROL;
    state.capsLock = mask & LockMask;
    state.numLock = mask & Mod2Mask;
    return state;
}

void onExpose(Connection& connection, const XExposeEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window)) {
        RECT area{event.x, event.y, event.x + event.width, event.y + event.height};
        windowing::addInvalidArea(*window, &area, true);
    }
}

// The window's new position (screen coordinates for a top-level window) and size.
Geometry configuredGeometry(Connection& connection, const WindowState& window, const XConfigureEvent& event)
{
    Geometry geometry{event.x, event.y, event.width, event.height};
    // NOTE: a window manager's frame makes a real event's position relative to the frame; only its own
    // synthetic events carry screen coordinates.
    if (window.isTopLevel() && surfaceOf(window).reparented && !event.send_event) {
        ::Window child = 0;
        XTranslateCoordinates(connection.display(), event.window, connection.root(), 0, 0, &geometry.x, &geometry.y,
                              &child);
    }
    return geometry;
}

void onConfigure(Connection& connection, const XConfigureEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window || event.window != event.event)
        return;
    // A configure that our own later request has superseded would only undo that request for a moment.
    if (!event.send_event && static_cast<long>(event.serial - surfaceOf(*window).configureSerial) < 0)
        return;
    Geometry configured = configuredGeometry(connection, *window, event);
    Geometry known = window->currentGeometry();
    configured.width = logicalExtent(known.width, configured.width);
    configured.height = logicalExtent(known.height, configured.height);
    windowing::surfaceConfigured(window, configured);
}

// The server destroys subwindows along with their parent, so the whole subtree is marked.
void markLost(WindowState& window)
{
    window.lost = true;
    for (const WindowPointer& child : window.children)
        markLost(*child);
}

// Another client destroyed the window without a close request (our own destructions forget the window
// first). The handle stays until its owner destroys it; a top-level window is asked to close, as the user
// would, so that its owner's usual ending runs.
void onDestroy(Connection& connection, const XDestroyWindowEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window || event.window != event.event || window->lost)
        return;
    markLost(*window);
    if (window->isTopLevel())
        connection.post(*window, WM_CLOSE, 0, 0);
}

void onReparent(Connection& connection, const XReparentEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window))
        surfaceOf(*window).reparented = event.parent != connection.root();
}

void onClientMessage(Connection& connection, const XClientMessageEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    // The format is tested before data.l is read, since the data holds longs only when it is 32.
    if (!window || event.message_type != connection.wmProtocols || event.format != 32)
        return;
    if (static_cast<Atom>(event.data.l[0]) == connection.wmDeleteWindow)
        connection.post(*window, WM_CLOSE, 0, 0);
}

// Whether a focus event moves the focus into (or out of) the window or one of its descendants, as opposed
// to moves within it or the pointer-root bookkeeping of the server.
bool changesActivation(const XFocusChangeEvent& event)
{
    // A keyboard grab shifts the focus only while it lasts, so its NotifyGrab and NotifyUngrab
    // events must not toggle the activation.
    if (event.mode != NotifyNormal && event.mode != NotifyWhileGrabbed)
        return false;
    switch (event.detail) {
    case NotifyAncestor:
    case NotifyVirtual:
    case NotifyNonlinear:
    case NotifyNonlinearVirtual:
        return true;
    default:
        return false;
    }
}

void onFocus(Connection& connection, const XFocusChangeEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window || !window->isTopLevel() || !changesActivation(event))
        return;
    focusInputContext(*window, event.type == FocusIn);
    windowing::input::focusChanged(connection, *window, event.type == FocusIn);
}

void onKeyPress(Connection& connection, XKeyEvent& event, bool takenByInputMethod)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    // Key code 0: what the input method composed, sent back to the window as a key press of no key.
    if (event.keycode == 0) {
        if (!takenByInputMethod) {
            for (char32_t character : charactersOf(window.get(), event))
                windowing::input::characterTyped(connection, *window, character);
        }
        return;
    }
    std::u32string typed = takenByInputMethod ? std::u32string() : charactersOf(window.get(), event);
    const unsigned int scanCode = scanCodeOfKeycode(event.keycode);
    if (takenByInputMethod) {
        connection.takenKeycode = event.keycode;
        connection.takenTime = event.time;
    } else if (event.keycode == connection.takenKeycode && event.time == connection.takenTime) {
        // The input method's copy of the press it took: only what it types.
        connection.takenKeycode = 0;
        windowing::input::keyTypedAgain(connection, *window, scanCode, typed);
        return;
    }
    windowing::input::keyPressed(connection, *window, event.keycode, scanCode, pointerState(event.state), typed);
}

void onKeyRelease(Connection& connection, XKeyEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window))
        windowing::input::keyReleased(connection, *window, event.keycode, scanCodeOfKeycode(event.keycode),
                                      pointerState(event.state));
}

void onKeymap(Connection& connection, const XKeymapEvent& event)
{
    // The event carries key codes 8 to 255: its first byte, for the codes below 8, is not filled in.
    std::array<std::uint8_t, 32> keys{};
    for (std::size_t i = 1; i < keys.size(); ++i)
        keys[i] = static_cast<std::uint8_t>(event.key_vector[i]);
    windowing::input::keysHeld(connection, keys);
}

void onButton(Connection& connection, const XButtonEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    bool pressed = event.type == ButtonPress;
    windowing::PointerState before = pointerState(event.state);
    // X reports the wheel as buttons 4 (away from the user) and 5 (towards), pressed and released at once.
    if (event.button == Button4 || event.button == Button5) {
        if (pressed)
            windowing::input::wheelTurned(connection, *window, event.button == Button4 ? 1 : -1, before,
                                          POINT{event.x_root, event.y_root});
        else
            connection.liveInput.pointer = before;
        return;
    }
    if (event.button >= Button1 && event.button <= Button3)
        windowing::input::buttonChanged(connection, *window, int(event.button), pressed, before, event.x, event.y);
    else
        connection.liveInput.pointer = before;
}

// Only the latest of several queued movements in the same window counts, as the desktop's own queue
// keeps one WM_MOUSEMOVE.
bool isFollowedByMotion(Display* display, const XMotionEvent& event)
{
    // QueuedAlready looks only at what Xlib has buffered, without reading the socket. The test
    // must come first, as XPeekEvent blocks on an empty queue.
    if (XEventsQueued(display, QueuedAlready) == 0)
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    // Only the very next event is compared, so a movement before a click is still posted before
    // it. Differing button or modifier state also keeps both movements. Of three alike in a row,
    // the third alone is posted.
    return next.type == MotionNotify && next.xmotion.window == event.window && next.xmotion.state == event.state;
}

void onMotion(Connection& connection, const XMotionEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window || isFollowedByMotion(connection.display(), event))
        return;
    windowing::input::pointerMoved(connection, *window, pointerState(event.state), event.x, event.y);
}

void onEnter(Connection& connection, const XCrossingEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window))
        windowing::input::pointerEntered(connection, *window, pointerState(event.state));
}

void onLeave(Connection& connection, const XCrossingEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window))
        windowing::input::pointerLeft(connection, *window, pointerState(event.state));
}

void onMapping(Connection& connection, XMappingEvent& event)
{
    XRefreshKeyboardMapping(&event);
    if (event.request == MappingKeyboard)
        connection.loadKeyMap();
}

} // namespace

void translateEvent(Connection& connection, XEvent& event, bool takenByInputMethod)
{
    if (translateDisplayEvent(connection, event))
        return;
    switch (event.type) {
    case Expose:
        onExpose(connection, event.xexpose);
        break;
    case ConfigureNotify:
        onConfigure(connection, event.xconfigure);
        break;
    case DestroyNotify:
        onDestroy(connection, event.xdestroywindow);
        break;
    case ReparentNotify:
        onReparent(connection, event.xreparent);
        break;
    case ClientMessage:
        onClientMessage(connection, event.xclient);
        break;
    case FocusIn:
    case FocusOut:
        onFocus(connection, event.xfocus);
        break;
    case KeyPress:
        onKeyPress(connection, event.xkey, takenByInputMethod);
        break;
    case KeyRelease:
        onKeyRelease(connection, event.xkey);
        break;
    case KeymapNotify:
        onKeymap(connection, event.xkeymap);
        break;
    case ButtonPress:
    case ButtonRelease:
        onButton(connection, event.xbutton);
        break;
    case MotionNotify:
        onMotion(connection, event.xmotion);
        break;
    case EnterNotify:
        onEnter(connection, event.xcrossing);
        break;
    case LeaveNotify:
        onLeave(connection, event.xcrossing);
        break;
    case MappingNotify:
        onMapping(connection, event.xmapping);
        break;
    case GenericEvent:
        translateRawEvent(connection, event.xcookie);
        break;
    case SelectionRequest:
        onSelectionRequest(connection, event.xselectionrequest);
        break;
    case SelectionClear:
        onSelectionClear(connection, event.xselectionclear);
        break;
    case PropertyNotify:
        onPropertyNotify(connection, event.xproperty);
        break;
    default:
        break;
    }
}

} // namespace tessera::platform::x11
