#pragma once

#include <tessera/math/Vector3.h>

#include <cmath>

namespace tessera {

// 4 x 4 matrix in row-major order acting on column vectors: element (r, c) is at 4·r + c, a translation
// sits at 3, 7 and 11. The transposing GL load takes exactly this layout.
template <typename T>
struct Matrix4 {
    // The elements, row by row.
    T m[16];

    // The identity matrix.
    static constexpr Matrix4 identity()
    {
        Matrix4 r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1);
        return r;
    }
    // A translation by (tx, ty, tz).
    static constexpr Matrix4 translation(T tx, T ty, T tz)
    {
        Matrix4 r = identity();
        r.m[3] = tx;
        r.m[7] = ty;
        r.m[11] = tz;
        return r;
    }

    // Rotation by angle (radians) about axis (any length but zero), counter-clockwise when the axis points
    // at the viewer: the matrix glRotate builds.
    static Matrix4 rotation(const Vector3<T>& axis, T angle)
    {
        T length = axis.length();
        T x = axis.x / length, y = axis.y / length, z = axis.z / length;
        T c = std::cos(angle), s = std::sin(angle), t = T(1) - c;
        Matrix4 r = identity();
        r.m[0] = t * x * x + c;
        r.m[1] = t * x * y - s * z;
        r.m[2] = t * x * z + s * y;
        r.m[4] = t * x * y + s * z;
        r.m[5] = t * y * y + c;
        r.m[6] = t * y * z - s * x;
        r.m[8] = t * x * z - s * y;
        r.m[9] = t * y * z + s * x;
        r.m[10] = t * z * z + c;
        return r;
    }
    // Symmetric perspective projection with a vertical field of view (radians), width / height aspect and
    // the distances of the clipping planes: the matrix gluPerspective builds.
    static Matrix4 perspective(T fieldOfViewY, T aspect, T near, T far)
    {
        T f = T(1) / std::tan(fieldOfViewY / T(2));
        Matrix4 r{};
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (far + near) / (near - far);
        r.m[11] = T(2) * far * near / (near - far);
        r.m[14] = T(-1);
        return r;
    }
    // View matrix of an eye at eye looking at centre, with up pointing up on the screen (not parallel to
    // the line of sight): the matrix gluLookAt builds.
    static Matrix4 lookAt(const Vector3<T>& eye, const Vector3<T>& centre, const Vector3<T>& up)
    {
        Vector3<T> forward = centre - eye;
        forward *= T(1) / forward.length();
        Vector3<T> side = forward.cross(up);
        side *= T(1) / side.length();
        Vector3<T> upward = side.cross(forward);
        Matrix4 r = identity();
        r.m[0] = side.x;
        r.m[1] = side.y;
        r.m[2] = side.z;
        r.m[3] = -side.dot(eye);
        r.m[4] = upward.x;
        r.m[5] = upward.y;
        r.m[6] = upward.z;
        r.m[7] = -upward.dot(eye);
        r.m[8] = -forward.x;
        r.m[9] = -forward.y;
        r.m[10] = -forward.z;
        r.m[11] = forward.dot(eye);
        return r;
    }

    // Element (row, column).
    constexpr T& operator()(int row, int column) { return m[4 * row + column]; }
    // Element (row, column).
    constexpr const T& operator()(int row, int column) const { return m[4 * row + column]; }
    // The 16 elements, row by row: what MatrixStack::load takes.
    T* getData() { return m; }
    // The 16 elements, row by row.
    const T* getData() const { return m; }

    // R = A·B: B acts first.
    constexpr Matrix4 operator*(const Matrix4& b) const
    {
        Matrix4 r{};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                T sum = T(0);
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * row + k] * b.m[4 * k + column];
                r.m[4 * row + column] = sum;
            }
        return r;
    }

    // The point p moved by the matrix (w = 1, the last row ignored).
    constexpr Vector3<T> transformPoint(const Vector3<T>& p) const
    {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    // The direction d turned by the matrix (w = 0: no translation).
    constexpr Vector3<T> transformDirection(const Vector3<T>& d) const
    {
        return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
                m[8] * d.x + m[9] * d.y + m[10] * d.z};
    }

    // All 16 elements equal.
    constexpr bool operator==(const Matrix4& b) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != b.m[i])
                return false;
        return true;
    }
};

} // namespace tessera
