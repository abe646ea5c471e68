#pragma once

namespace tessera {

template <typename T>
struct Point {
    T x, y;
};

// A rectangle as origin and size.
template <typename T>
struct Rectangle {
    T x, y, width, height;

    constexpr bool operator==(const Rectangle& b) const
    {
        return x == b.x && y == b.y && width == b.width && height == b.height;
    }
};

} // namespace tessera
