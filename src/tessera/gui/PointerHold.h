#pragma once

#include <tessera/gui/Cursor.h>
#include <tessera/gui/Geometry.h>

#include <platform/Handles.h>
#include <platform/Messages.h>

namespace tessera::gui {

// The pointer mode a view or an interface root holds its window's pointer in, and the motion a locked
// pointer makes. While it is locked every motion is a distance: the device's own (WM_INPUT) and the
// pointer's moves the window still hears of, those from before the lock took hold (the display queued them
// first) and any while the window has lost the focus, which lets the pointer go.
//
// For the window's owner thread only.
class PointerHold {
public:
    // Asks the platform to hold the window's pointer so; false, leaving it free, when the display cannot.
    bool set(platform::HWND window, PointerMode mode);
    // The mode set last (FREE when the display could not hold it).
    PointerMode get() const { return mode; }
    // Whether the pointer is locked: motion then comes as distances.
    bool isLocked() const { return mode == PointerMode::LOCKED; }
    // The pointer was reported at a point of the window (a move or a button): while locked, the distance
    // from the point reported before; (0, 0) when it did not move or the pointer is not locked.
    Point movedTo(platform::LPARAM lParam);
    // The distance a WM_INPUT message carries.
    static Point distanceOf(platform::LPARAM lParam);

private:
    PointerMode mode = PointerMode::FREE;
    platform::LPARAM lastPoint = 0;
    bool pointKnown = false;
};

} // namespace tessera::gui
