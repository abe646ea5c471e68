/*
 * Asks the platform for a pointer mode, remembers the one granted, and turns successive reported
 * points into distances. The last point is stored in every mode, so the first move after a lock
 * already has a point to measure from.
 */
#include <tessera/gui/PointerHold.h>

#include <platform/Window.h>

namespace tessera::gui {

using namespace platform;

bool PointerHold::set(HWND window, PointerMode wanted)
{
    UINT platformMode = POINTER_FREE;
    if (wanted == PointerMode::CONFINED)
        platformMode = POINTER_CONFINED;
    else if (wanted == PointerMode::LOCKED)
        platformMode = POINTER_LOCKED;
    // A refusal also ends any earlier hold, so the pointer and mode are both left free. With a
    // null window only a request for FREE answers true.
    if (!window || !setPointerMode(window, platformMode)) {
        if (window)
            setPointerMode(window, POINTER_FREE);
        mode = PointerMode::FREE;
        return wanted == PointerMode::FREE;
    }
    mode = wanted;
    return true;
}

Point PointerHold::movedTo(LPARAM lParam)
{
    Point distance{0.0f, 0.0f};
    if (mode == PointerMode::LOCKED && pointKnown) {
        distance.x = static_cast<float>(GET_X_LPARAM(lParam) - GET_X_LPARAM(lastPoint));
        distance.y = static_cast<float>(GET_Y_LPARAM(lParam) - GET_Y_LPARAM(lastPoint));
    }
    lastPoint = lParam;
    pointKnown = true;
    return distance;
}

Point PointerHold::distanceOf(LPARAM lParam)
{
    return Point{static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam))};
}

} // namespace tessera::gui
