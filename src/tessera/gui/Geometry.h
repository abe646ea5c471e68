#pragma once

#include <tessera/math/Rectangle.h>

// The float points, sizes and rectangles windows and views are laid out in.
namespace tessera::gui {

using Point = tessera::Point<float>;         // a point in pixels
using Rectangle = tessera::Rectangle<float>; // origin and size in pixels

// A width and a height in pixels.
struct Size {
    float width;  // across
    float height; // down
};

} // namespace tessera::gui
