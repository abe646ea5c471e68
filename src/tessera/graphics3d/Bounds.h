#pragma once

#include <tessera/math/Vector3.h>

namespace tessera::graphics3d {

// A box given by its centre and three half-extent vectors, kept by meshes and models. A plain value;
// default construction leaves it unset.
struct Bounds {
    // The centre of the box.
    Vector3<float> centre;
    // The three half-axes.
    Vector3<float> axes[3];
    // The squared lengths of the half-axes.
    float axisLengthsSquared[3];

    Bounds() = default;
    // The axis-aligned box between two corners.
    Bounds(const Vector3<float>& minimum, const Vector3<float>& maximum);
    // A box of centre and three half-axes.
    Bounds(const Vector3<float>& centre, const Vector3<float>& axis0, const Vector3<float>& axis1,
           const Vector3<float>& axis2);
    // A cube with half-size radius along x, y and z.
    Bounds(const Vector3<float>& centre, float radius);

    // The axis-aligned box between two corners.
    static Bounds fromCorners(const Vector3<float>& minimum, const Vector3<float>& maximum)
    {
        return Bounds(minimum, maximum);
    }
    // A box of centre and three half-axes.
    static Bounds fromAxes(const Vector3<float>& centre, const Vector3<float>& axis0, const Vector3<float>& axis1,
                           const Vector3<float>& axis2)
    {
        return Bounds(centre, axis0, axis1, axis2);
    }
    // The cube around a sphere of radius.
    static Bounds fromRadius(const Vector3<float>& centre, float radius) { return Bounds(centre, radius); }
};

} // namespace tessera::graphics3d
