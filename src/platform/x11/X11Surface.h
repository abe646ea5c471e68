#pragma once

#include "../windowing/WindowingState.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <string>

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
    // The window asked to show the pre-edit itself; the context has the callbacks style that hands it over.
    bool preeditWanted = false;
    bool preeditInWindow = false;
    // The pre-edit text and caret, between the input method's start and done callbacks.
    bool composing = false;
    std::u32string preedit;
    int preeditCaret = 0;
    // The pre-edit as of each posted WM_IME_COMPOSITION not yet handled, by the message's wParam.
    struct PreeditSnapshot {
        std::uintptr_t serial;
        std::u32string text;
        int caret;
    };
    std::deque<PreeditSnapshot> snapshots;
    std::uintptr_t lastSnapshot = 0;
    // Where the window's caret is (its bottom left, client coordinates), kept for a context made anew.
    bool spotKnown = false;
    XPoint spot{};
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
