#pragma once

#include <X11/Xlib.h>

namespace tessera::platform::x11 {

class Connection;

// Turns one X event into the window messages it stands for, queued on the connection's thread.
void translateEvent(Connection& connection, XEvent& event);

} // namespace tessera::platform::x11
