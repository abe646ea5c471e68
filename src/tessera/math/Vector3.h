#pragma once

#include <cmath>

namespace tessera {

// Three components and nothing else, so arrays of vectors move as bytes. Default construction leaves the
// components unset.
template <typename T>
struct Vector3 {
    T x, y, z;

    Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    void zero() { x = y = z = T(0); }

    constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3& b) const { return x == b.x && y == b.y && z == b.z; }

    constexpr T dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr Vector3 cross(const Vector3& b) const
    {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    T length() const { return std::sqrt(x * x + y * y + z * z); }
};

} // namespace tessera
