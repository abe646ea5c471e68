#pragma once

#include <cmath>

namespace tessera {

// Three components and nothing else, so arrays of vectors move as bytes. Default construction leaves the
// components unset.
template <typename T>
struct Vector3 {
    T x; // first component
    T y; // second component
    T z; // third component

    Vector3() = default;
    // The vector (x, y, z).
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    // Sets all three components to 0.
    void zero() { x = y = z = T(0); }

    // Component-wise sum.
    constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    // Component-wise difference.
    constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    // The opposite vector.
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    // Scaled by s.
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    // Adds b in place.
    Vector3& operator+=(const Vector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    // Subtracts b in place.
    Vector3& operator-=(const Vector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    // Scales in place by s.
    Vector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // All three components equal.
    constexpr bool operator==(const Vector3& b) const { return x == b.x && y == b.y && z == b.z; }

    // The dot product.
    constexpr T dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    // The cross product: this × b.
    constexpr Vector3 cross(const Vector3& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    // The Euclidean length.
    T length() const { return std::sqrt(x * x + y * y + z * z); }
};

} // namespace tessera
