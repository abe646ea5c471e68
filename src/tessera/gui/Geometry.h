#pragma once

#include <tessera/math/Rectangle.h>

#include <cmath>

// The float points, sizes and rectangles windows and views are laid out in: units of the window's scale
// (pixels at a scale of 1, or when the window is not scaled; see Window::setScaled).
namespace tessera::gui {

using Point = tessera::Point<float>;         // a point in the window's units
using Rectangle = tessera::Rectangle<float>; // origin and size in the window's units

// A width and a height in the window's units.
struct Size {
    float width;  // across
    float height; // down
};

// The whole pixels of a length in units: truncated when a unit is a pixel (as the system's calls take
// them), else rounded, so that a length the system reported in pixels comes back to the same pixels.
inline int toPixels(float units, float pixelsPerUnit)
{
    return pixelsPerUnit == 1.0f ? static_cast<int>(units) : static_cast<int>(std::lround(units * pixelsPerUnit));
}

} // namespace tessera::gui
