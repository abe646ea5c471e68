#pragma once

#include "../windowing/WindowingState.h"

#include <X11/Xlib.h>

namespace tessera::platform::x11 {

using windowing::Geometry;
using windowing::WindowPointer;
using windowing::WindowState;

// The X side of a window.
struct Surface : windowing::Surface {
    ::Window xid = 0;
    Colormap colormap = 0;
    VisualID visualId = 0;
    int depth = 0;
    bool reparented = false;
    // Configure requests older than this serial are superseded by our own later request.
    unsigned long configureSerial = 0;
    // A top-level window's input context (see X11InputMethod.h); null without one.
    XIC inputContext = nullptr;
};

inline Surface& surfaceOf(const WindowState& window)
{
    return static_cast<Surface&>(*window.surface);
}
inline ::Window xidOf(const WindowState& window)
{
    return window.surface ? surfaceOf(window).xid : 0;
}

// Recreates the X window with another visual under the same handle; children, mapping and properties move
// over. Owner thread only.
bool recreateWithVisual(WindowState& window, Visual* visual, int depth);

} // namespace tessera::platform::x11
