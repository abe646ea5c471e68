#pragma once

#include <tessera/gui/Geometry.h>
#include <tessera/types/String.h>

#include <vector>

namespace tessera::gui {

// One monitor of the desktop, in screen pixels.
struct Monitor {
    String name;          // as the system calls it ("DP-1", "\\\\.\\DISPLAY1", ...)
    Rectangle frame;      // the part of the desktop it shows
    Rectangle workArea;   // what windows may cover: the frame less the desktop's panels
    bool primary = false; // the one the desktop puts its panels and new windows on
};

// The desktop's monitors as they are now, the primary one first. On a thread without windows the first
// call opens that thread's connection to the display. Empty without a display.
std::vector<Monitor> getMonitors();

} // namespace tessera::gui
