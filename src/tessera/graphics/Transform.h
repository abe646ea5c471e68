#pragma once

#include <tessera/math/Rectangle.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics {

// 2-D affine map (x, y) -> (m00·x + m01·y + tx, m10·x + m11·y + ty) of windows and views.
template <typename T>
class Transform : public Object {
    TESSERA_CLASS(Object, "Transform")

public:
    T m00 = 1; // x from x
    T m01 = 0; // x from y
    T tx = 0;  // x offset
    T m10 = 0; // y from x
    T m11 = 1; // y from y
    T ty = 0;  // y offset

    Transform() = default;
    // The map (a00 x + a01 y + atx, a10 x + a11 y + aty).
    Transform(T a00, T a01, T atx, T a10, T a11, T aty) : m00(a00), m01(a01), tx(atx), m10(a10), m11(a11), ty(aty) {}
    // A copy of the six coefficients.
    Transform(const Transform& other) = default;
    // Copies the six coefficients.
    Transform& operator=(const Transform& other) = default;

    // This map followed by a move by point.
    Transform translated(const Point<T>& point) const
    {
        Transform result(*this);
        result.tx += point.x;
        result.ty += point.y;
        return result;
    }

    // this · other: other is applied first.
    Transform compose(const Transform& b) const
    {
        return Transform(m00 * b.m00 + m01 * b.m10, m00 * b.m01 + m01 * b.m11, m00 * b.tx + m01 * b.ty + tx,
                         m10 * b.m00 + m11 * b.m10, m10 * b.m01 + m11 * b.m11, m10 * b.tx + m11 * b.ty + ty);
    }

    // Uses only the diagonal: exact for the transforms views create (no rotation, no shear).
    Rectangle<T> inverseMapRectangle(const Rectangle<T>& r) const
    {
        T d = m00 * m11 - m10 * m01;
        return {m11 * (r.x - tx) / d, m00 * (r.y - ty) / d, m11 * r.width / d, m00 * r.height / d};
    }

    // The rectangle r moved by minus point.
    static Rectangle<T> offset(const Rectangle<T>& r, const Point<T>& point)
    {
        return {r.x - point.x, r.y - point.y, r.width, r.height};
    }

    // The point p mapped.
    Point<T> map(const Point<T>& p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
};

} // namespace tessera::graphics
