#pragma once

#include <tessera/math/Rectangle.h>

// The float points, sizes and rectangles windows and views are laid out in.
namespace tessera::gui {

using Point = tessera::Point<float>;
using Rectangle = tessera::Rectangle<float>;

struct Size {
    float width;
    float height;
};

} // namespace tessera::gui
