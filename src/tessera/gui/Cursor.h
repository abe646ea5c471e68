#pragma once

namespace tessera::gui {

// The cursor a view shows while the pointer is over it.
enum class CursorShape {
    ARROW,
    IBEAM,
    CROSSHAIR,
    HAND,
    WAIT,
    RESIZE_HORIZONTAL,    // left and right
    RESIZE_VERTICAL,      // up and down
    RESIZE_DIAGONAL_DOWN, // top left to bottom right
    RESIZE_DIAGONAL_UP,   // bottom left to top right
    MOVE,                 // all four directions
    NOT_ALLOWED,
    HIDDEN, // no cursor: the pointer is not shown over the view
    IMAGE,  // drawn from an image (View::setCursor with an image)
};

// How a view holds the pointer (View::setPointerMode, Root::setPointerMode).
enum class PointerMode {
    FREE,     // as the user moves it
    CONFINED, // kept inside the view: motion and warps towards the outside stop at its edge
    LOCKED,   // kept where it is, shown; the device's motion reaches mouseMovedBy, past the screen's edges too
};

} // namespace tessera::gui
