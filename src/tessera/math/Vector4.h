#pragma once

namespace tessera {

// Four consecutive values: a colour (red, green, blue, alpha) or a point (x, y, z, w).
template <typename T>
struct Vector4 {
    T x, y, z, w;

    Vector4() = default;
    constexpr Vector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    void zero() { x = y = z = w = T(0); }
    T* getData() { return &x; }
    const T* getData() const { return &x; }
    constexpr bool operator==(const Vector4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
};

} // namespace tessera
