#pragma once

#include "WindowingBackend.h"

namespace tessera::platform::windowing {

class Connection;

// Format n of the connection's display, null for a bad number.
const Format* formatOf(Connection& connection, int number);

// The windows' context hook: unbinds the calling thread's current GL context when it draws to the window,
// which is going away.
void releaseIfBoundTo(const WindowState& window);

// The calling thread's current GL context, when it draws to the window; null otherwise.
NativeContext* contextBoundTo(const WindowState& window);

} // namespace tessera::platform::windowing
