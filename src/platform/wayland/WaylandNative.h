#pragma once

#include <platform/Handles.h>

// The compositor's side of a window, for code that asks the compositor on its own (tests reading its scene).
namespace tessera::platform::wayland {

// The protocol id of the window's surface, as the compositor names it for this client; 0 for a stale
// handle or a window with no surface.
unsigned int surfaceId(HWND window);
// The window whose surface holds the window's as a subsurface; null for a top-level or stale one.
HWND parentWindow(HWND window);

} // namespace tessera::platform::wayland
