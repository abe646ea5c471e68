/*
 * Reduces each way of describing a box to a centre and three half-axes; the other two constructors
 * delegate to the one that also fills in the squared lengths.
 */
#include <tessera/graphics3d/Bounds.h>

namespace tessera::graphics3d {

// Corners (0, 0, 0) and (4, 2, 6) give centre (2, 1, 3), half-axes of length 2, 1 and 3, and
// squared lengths 4, 1 and 9.
Bounds::Bounds(const Vector3<float>& minimum, const Vector3<float>& maximum)
    : Bounds((minimum + maximum) * 0.5f, Vector3<float>((maximum.x - minimum.x) * 0.5f, 0.0f, 0.0f),
             Vector3<float>(0.0f, (maximum.y - minimum.y) * 0.5f, 0.0f),
             Vector3<float>(0.0f, 0.0f, (maximum.z - minimum.z) * 0.5f))
{
}

Bounds::Bounds(const Vector3<float>& centre, const Vector3<float>& axis0, const Vector3<float>& axis1,
               const Vector3<float>& axis2)
    : centre(centre), axes{axis0, axis1, axis2}
{
    for (int i = 0; i < 3; ++i)
        axisLengthsSquared[i] = axes[i].dot(axes[i]);
}

Bounds::Bounds(const Vector3<float>& centre, float radius)
    : Bounds(centre, Vector3<float>(radius, 0.0f, 0.0f), Vector3<float>(0.0f, radius, 0.0f),
             Vector3<float>(0.0f, 0.0f, radius))
{
}

} // namespace tessera::graphics3d
