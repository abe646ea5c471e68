#pragma once

#include <X11/Xlib.h>

namespace tessera::platform::x11 {

class Connection;

// Turns one X event into the window messages it stands for, queued on the connection's thread.
// `takenByInputMethod`: the input method filtered the event: a key press still counts as one, but types
// nothing itself.
void translateEvent(Connection& connection, XEvent& event, bool takenByInputMethod = false);

// An XInput event of the connection's pointer lock (X11Pointer.cpp): its raw motion reaches the locked
// window. False for another extension's event.
bool translateRawEvent(Connection& connection, XGenericEventCookie& cookie);

} // namespace tessera::platform::x11
