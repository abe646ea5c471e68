#pragma once

namespace tessera {

// A point: x to the right, y down in window coordinates.
template <typename T>
struct Point {
    T x; // across
    T y; // down
};

// A rectangle as origin and size.
template <typename T>
struct Rectangle {
    T x;      // left edge
    T y;      // top edge in window coordinates
    T width;  // extent across
    T height; // extent down

    // Same origin and size.
    constexpr bool operator==(const Rectangle& b) const
    {
        return x == b.x && y == b.y && width == b.width && height == b.height;
    }
};

} // namespace tessera
