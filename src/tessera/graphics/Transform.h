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
    T m00 = 1, m01 = 0, tx = 0, m10 = 0, m11 = 1, ty = 0;

    Transform() = default;
    Transform(T a00, T a01, T atx, T a10, T a11, T aty) : m00(a00), m01(a01), tx(atx), m10(a10), m11(a11), ty(aty) {}
    Transform(const Transform& other) = default;
    Transform& operator=(const Transform& other) = default;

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

    static Rectangle<T> offset(const Rectangle<T>& r, const Point<T>& point)
    {
        return {r.x - point.x, r.y - point.y, r.width, r.height};
    }

    Point<T> map(const Point<T>& p) const { return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty}; }
};

} // namespace tessera::graphics
