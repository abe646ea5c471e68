/*
 * Turns X events into window messages and into changes of window and connection state.
 * Connection::drain passes each event to translateEvent, which picks a handler by type; most
 * handlers look the window up by its X id and drop the event when it is unknown or destroyed.
 * Input handlers update liveInput before they call postInput, because postInput stores a copy of
 * it with the message. Exposures only record an area, and the paint message follows from
 * Connection::postPaints once the queue is drained.
 */
#include "X11Events.h"

#include "X11Connection.h"
#include "X11Geometry.h"

#include <X11/Xutil.h>

namespace tessera::platform::x11 {

namespace {

// X numbers the middle button 2 and the right one 3, hence the order here. Shift held with the
// left button, 0x101 in X, becomes MK_SHIFT | MK_LBUTTON, which is 0x5.
WPARAM mouseKeyFlags(unsigned int mask)
{
    WPARAM flags = 0;
    if (mask & Button1Mask)
        flags |= MK_LBUTTON;
    if (mask & Button2Mask)
        flags |= MK_MBUTTON;
    if (mask & Button3Mask)
        flags |= MK_RBUTTON;
    if (mask & ShiftMask)
        flags |= MK_SHIFT;
    if (mask & ControlMask)
        flags |= MK_CONTROL;
    return flags;
}

void onExpose(Connection& connection, const XExposeEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window)) {
        // RECT holds edges, not extents: x 10 with width 20 gives a right edge of 30.
        RECT area{event.x, event.y, event.x + event.width, event.y + event.height};
        addInvalidArea(*window, &area, true);
    }
}

// The window's new position (screen coordinates for a top-level window) and size.
Geometry configuredGeometry(Connection& connection, const WindowState& window, const XConfigureEvent& event)
{
    Geometry geometry{event.x, event.y, event.width, event.height};
    // NOTE: a window manager's frame makes a real event's position relative to the frame; only its own
    // synthetic events carry screen coordinates.
    if (window.isTopLevel() && window.reparented && !event.send_event) {
        ::Window child = 0;
        // Translating the window's own origin (0, 0) to the root replaces the frame-relative x and
        // y. It costs a round trip to the server, so other cases keep the event's position.
        XTranslateCoordinates(connection.display(), event.window, connection.root(), 0, 0, &geometry.x, &geometry.y,
                              &child);
    }
    return geometry;
}

// Serials are compared by their signed difference, which also holds when the counter wraps. With
// configureSerial 100, a real event of serial 98 gives -2 and is dropped, while 100 or later is
// applied. Synthetic events skip this test.
void onConfigure(Connection& connection, const XConfigureEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    // A window's change can also be reported through its parent; then event.event is the parent,
    // and the report is ignored.
    if (!window || event.window != event.event)
        return;
    // A configure that our own later request has superseded would only undo that request for a moment.
    if (!event.send_event && static_cast<long>(event.serial - window->configureSerial) < 0)
        return;
    Geometry configured = configuredGeometry(connection, *window, event);
    {
        std::lock_guard guard(window->lock);
        // The stored extents are an input here, so both must be read before the new geometry
        // overwrites them, under the same lock.
        configured.width = logicalExtent(window->geometry.width, configured.width);
        configured.height = logicalExtent(window->geometry.height, configured.height);
        window->geometry = configured;
    }
    reportGeometry(window, GeometryReport::posted, false);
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

// configuredGeometry relies on this flag to tell whether a frame stands between the window and the
// root. Going back to the root clears it.
void onReparent(Connection& connection, const XReparentEvent& event)
{
    if (WindowPointer window = connection.windowByXid(event.window))
        window->reparented = event.parent != connection.root();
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
    bool active = event.type == FocusIn;
    // Several focus events can describe the same state; only a real change sends WM_ACTIVATE.
    if (window->active == active)
        return;
    window->active = active;
    connection.post(*window, WM_ACTIVATE, MAKEWPARAM(active ? int(WA_ACTIVE) : int(WA_INACTIVE), 0), 0);
}

// Builds the lParam of a key message: repeat count 1 in the low word and the key code, less the 8
// at which X codes start, from bit 16. Pressing code 38 gives 30, or 0x1E, and so 0x1E0001. A
// release also sets the repeat bit, as the key was down before it.
LPARAM keyParameter(const XKeyEvent& event, bool wasDown, bool released)
{
    LPARAM parameter = 1 | (static_cast<LPARAM>((event.keycode - 8) & 0xFF) << 16);
    if (wasDown || released)
        parameter |= KF_REPEAT_BIT;
    if (released)
        parameter |= KF_UP_BIT;
    return parameter;
}

void postCharacter(Connection& connection, const WindowState& window, XKeyEvent& event, LPARAM parameter)
{
    char text[8];
    KeySym keysym = 0;
    // XLookupString answers Latin-1, the character set of WM_CHAR.
    int length = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    // Keys without text, such as the arrows, give length 0 and no WM_CHAR. The unsigned cast keeps
    // a character like 0xE9 from being sign-extended where char is signed.
    if (length == 1)
        connection.postInput(window, WM_CHAR, static_cast<unsigned char>(text[0]), parameter);
}

void onKeyPress(Connection& connection, XKeyEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    connection.liveInput.pointerMask = event.state;
    // This must be read before setKey marks the key down. A held key repeats as presses without
    // releases, so its second press finds the key down and gets the repeat bit.
    bool wasDown = connection.liveInput.isKeyDown(event.keycode);
    connection.liveInput.setKey(event.keycode, true);
    LPARAM parameter = keyParameter(event, wasDown, false);
    // A key whose virtual key is 0 sends no WM_KEYDOWN, but may still send its character below.
    if (int virtualKey = messageVirtualKey(connection.keyboard.virtualKey(event.keycode)))
        connection.postInput(*window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), parameter);
    postCharacter(connection, *window, event, parameter);
}

void onKeyRelease(Connection& connection, XKeyEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    connection.liveInput.pointerMask = event.state;
    // The key goes up before the message is posted, so the state stored with WM_KEYUP already
    // shows it released.
    connection.liveInput.setKey(event.keycode, false);
    if (int virtualKey = messageVirtualKey(connection.keyboard.virtualKey(event.keycode)))
        connection.postInput(*window, WM_KEYUP, static_cast<WPARAM>(virtualKey), keyParameter(event, true, true));
}

// Replaces the whole key state with the server's, so a key released while another window had the
// focus does not stay down. Byte i covers codes 8i to 8i + 7: code 38 is bit 6 of byte 4.
void onKeymap(Connection& connection, const XKeymapEvent& event)
{
    // The event carries key codes 8 to 255: its first byte, for the codes below 8, is not filled in.
    connection.liveInput.keys[0] = 0;
    for (std::size_t i = 1; i < connection.liveInput.keys.size(); ++i)
        connection.liveInput.keys[i] = static_cast<std::uint8_t>(event.key_vector[i]);
}

struct ButtonMessages {
    UINT down;
    UINT up;
    unsigned int mask;
};

// Answers false for other buttons and leaves messages untouched; onButton then posts nothing.
bool buttonMessages(unsigned int button, ButtonMessages& messages)
{
    switch (button) {
    case Button1:
        messages = {WM_LBUTTONDOWN, WM_LBUTTONUP, Button1Mask};
        return true;
    case Button2:
        messages = {WM_MBUTTONDOWN, WM_MBUTTONUP, Button2Mask};
        return true;
    case Button3:
        messages = {WM_RBUTTONDOWN, WM_RBUTTONUP, Button3Mask};
        return true;
    default:
        return false;
    }
}

// X reports a wheel notch as a click of button 4 (up) or 5 (down), so each press is one
// WHEEL_DELTA. The position is in root coordinates because WM_MOUSEWHEEL carries screen
// coordinates, unlike the other mouse messages.
void onWheel(Connection& connection, const WindowState& window, const XButtonEvent& event)
{
    int distance = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    connection.postInput(window, WM_MOUSEWHEEL, MAKEWPARAM(int(mouseKeyFlags(event.state)), distance),
                         MAKELPARAM(event.x_root, event.y_root));
}

void onButton(Connection& connection, const XButtonEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    bool pressed = event.type == ButtonPress;
    connection.liveInput.pointerMask = event.state;
    if (event.button == Button4 || event.button == Button5) {
        // The press already counted the notch; its release would count it twice.
        if (pressed)
            onWheel(connection, *window, event);
        return;
    }
    ButtonMessages messages{};
    if (!buttonMessages(event.button, messages))
        return;
    // The event's state is the one before it; the message tells the state after it.
    unsigned int mask = pressed ? event.state | messages.mask : event.state & ~messages.mask;
    // Pressing the left button with nothing held arrives with state 0 and is stored as
    // Button1Mask; its release arrives with Button1Mask and is stored as 0.
    connection.liveInput.pointerMask = mask;
    connection.postInput(*window, pressed ? messages.down : messages.up, mouseKeyFlags(mask),
                         MAKELPARAM(event.x, event.y));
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
    connection.liveInput.pointerMask = event.state;
    connection.postInput(*window, WM_MOUSEMOVE, mouseKeyFlags(event.state), MAKELPARAM(event.x, event.y));
}

// Buttons and modifiers may have changed while the pointer was elsewhere, so the mask is refreshed
// without a message.
void onEnter(Connection& connection, const XCrossingEvent& event)
{
    if (connection.windowByXid(event.window))
        connection.liveInput.pointerMask = event.state;
}

void onLeave(Connection& connection, const XCrossingEvent& event)
{
    WindowPointer window = connection.windowByXid(event.window);
    if (!window)
        return;
    connection.liveInput.pointerMask = event.state;
    if (!window->trackingLeave)
        return;
    // Tracking is good for one message: it must be set again before another WM_MOUSELEAVE is sent.
    // That message is outside the range of isInputMessage, so it goes through post, without input
    // state.
    window->trackingLeave = false;
    connection.post(*window, WM_MOUSELEAVE, 0, 0);
}

void onMapping(Connection& connection, XMappingEvent& event)
{
    // Xlib caches the mapping that XLookupString uses, so it is refreshed for each such event; the
    // connection's own key table is reloaded only when the keys themselves were remapped.
    XRefreshKeyboardMapping(&event);
    if (event.request == MappingKeyboard)
        connection.keyboard.load(connection.display());
}

} // namespace

void translateEvent(Connection& connection, XEvent& event)
{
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
        onKeyPress(connection, event.xkey);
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
    // Other types, MapNotify and UnmapNotify among them, are dropped.
    default:
        break;
    }
}

} // namespace tessera::platform::x11
