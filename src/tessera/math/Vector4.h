#pragma once

namespace tessera {

// Four consecutive values: a colour (red, green, blue, alpha) or a point (x, y, z, w).
template <typename T>
struct Vector4 {
    T x; // first component (red for colours)
    T y; // second component (green)
    T z; // third component (blue)
    T w; // fourth component (alpha)

    Vector4() = default;
    // The vector (x, y, z, w).
    constexpr Vector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Sets all four components to 0.
    void zero() { x = y = z = w = T(0); }
    // The four components in order, for GL calls that take an array.
    T* getData() { return &x; }
    // The four components in order.
    const T* getData() const { return &x; }
    // All four components equal.
    constexpr bool operator==(const Vector4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
};

} // namespace tessera
