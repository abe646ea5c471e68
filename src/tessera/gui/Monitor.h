#pragma once

#include <tessera/gui/Geometry.h>
#include <tessera/types/String.h>

#include <vector>

namespace tessera::gui {

// One monitor of the desktop, in screen pixels.
struct Monitor {
    String name;              // as the system calls it ("DP-1", "\\\\.\\DISPLAY1", ...)
    Rectangle frame;          // the part of the desktop it shows
    Rectangle workArea;       // what windows may cover: the frame less the desktop's panels
    bool primary = false;     // the one the desktop puts its panels and new windows on
    float refreshRate = 0.0f; // hertz; 0 when the system does not tell
    // Pixels per unit for windows on it: 1 at 96 dots per inch, 2 at 192 (see Window::getScale).
    float scale = 1.0f;
};

// Frames and work areas are in the desktop's pixels, whatever the scale of the monitor or of a window.
// The desktop's monitors as they are now, the primary one first. On a thread without windows the first
// call opens that thread's connection to the display. Empty without a display.
std::vector<Monitor> getMonitors();

} // namespace tessera::gui
