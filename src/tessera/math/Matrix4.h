#pragma once

#include <tessera/math/Vector3.h>

#include <cmath>
#include <optional>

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

    // A scaling by (sx, sy, sz) about the origin.
    static constexpr Matrix4 scale(T sx, T sy, T sz)
    {
        Matrix4 r = identity();
        r.m[0] = sx;
        r.m[5] = sy;
        r.m[10] = sz;
        return r;
    }
    // Parallel projection of the box from (left, bottom, -near) to (right, top, -far) onto -1 to 1 on every
    // axis: the matrix glOrtho builds. orthographic(0, width, height, 0, -1, 1) gives pixel coordinates
    // with (0, 0) at the top left corner and y growing downwards. Equal opposite planes give no matrix
    // that means anything (the elements become infinite).
    static constexpr Matrix4 orthographic(T left, T right, T bottom, T top, T near, T far)
    {
        Matrix4 r = identity();
        r.m[0] = T(2) / (right - left);
        r.m[3] = -(right + left) / (right - left);
        r.m[5] = T(2) / (top - bottom);
        r.m[7] = -(top + bottom) / (top - bottom);
        r.m[10] = T(-2) / (far - near);
        r.m[11] = -(far + near) / (far - near);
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

    // The matrix that undoes this one (inverse · this = identity, to rounding), or none when the matrix
    // is singular (its determinant is 0, as for a projection onto a plane or a scaling by 0).
    std::optional<Matrix4> inverse() const
    {
        // Cofactors by 2 x 2 sub-determinants of the upper and lower two rows.
        const T* a = m;
        T s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2], s2 = a[0] * a[7] - a[4] * a[3];
        T s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3], s5 = a[2] * a[7] - a[6] * a[3];
        T c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11], c3 = a[9] * a[14] - a[13] * a[10];
        T c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10], c0 = a[8] * a[13] - a[12] * a[9];
        T determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
        if (determinant == T(0) || !std::isfinite(determinant))
            return std::nullopt;
        T d = T(1) / determinant;
        Matrix4 r;
        r.m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * d;
        r.m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * d;
        r.m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * d;
        r.m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * d;
        r.m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * d;
        r.m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * d;
        r.m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * d;
        r.m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * d;
        r.m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * d;
        r.m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * d;
        r.m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * d;
        r.m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * d;
        r.m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * d;
        r.m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * d;
        r.m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * d;
        r.m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * d;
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
