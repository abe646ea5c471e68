#pragma once

#include <tessera/math/Vector3.h>

namespace tessera::graphics3d {

// A box given by its centre and three half-extent vectors, kept by meshes and models. A plain value;
// default construction leaves it unset.
struct Bounds {
    Vector3<float> centre;
    Vector3<float> axes[3];
    float axisLengthsSquared[3];

    Bounds() = default;
    // The axis-aligned box between two corners.
    Bounds(const Vector3<float>& minimum, const Vector3<float>& maximum);
    Bounds(const Vector3<float>& centre, const Vector3<float>& axis0, const Vector3<float>& axis1,
           const Vector3<float>& axis2);
    // A cube with half-size radius along x, y and z.
    Bounds(const Vector3<float>& centre, float radius);

    static Bounds fromCorners(const Vector3<float>& minimum, const Vector3<float>& maximum)
    {
        return Bounds(minimum, maximum);
    }
    static Bounds fromAxes(const Vector3<float>& centre, const Vector3<float>& axis0, const Vector3<float>& axis1,
                           const Vector3<float>& axis2)
    {
        return Bounds(centre, axis0, axis1, axis2);
    }
    static Bounds fromRadius(const Vector3<float>& centre, float radius) { return Bounds(centre, radius); }
};

} // namespace tessera::graphics3d
