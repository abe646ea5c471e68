#pragma once

#include <tessera/graphics3d/Resource.h>
#include <tessera/math/Matrix4.h>

namespace tessera::graphics3d {

// A perspective projection: the frustum through the window (left, bottom) to (left + width, bottom +
// height) on the near plane, followed by `matrix`. apply() loads it into the fixed pipeline's projection
// matrix: in a core-profile context it throws UnsupportedFeatureException (give a program
// `matrix * frustum()` as a uniform instead).
class Camera : public Resource {
    TESSERA_CLASS(Resource, "Camera")

public:
    Camera() = default;
    // A symmetric frustum with the vertical field of view (radians) and width / height aspect; see
    // setPerspective.
    Camera(float fieldOfViewY, float aspect, float near, float far);

    // Centres the view window and sizes it for the vertical field of view (radians) and the aspect ratio
    // (width / height) at the near plane; `matrix` is kept. frustum() then equals
    // Matrix4<float>::perspective(fieldOfViewY, aspect, near, far). Call it again when the view's size
    // changes.
    void setPerspective(float fieldOfViewY, float aspect, float near, float far);

    // Loads matrix · frustum into GL's projection matrix and selects the previous matrix mode again.
    virtual void apply();

    // The frustum matrix, row-major.
    Matrix4<float> frustum() const;

    // Distance of the near clipping plane.
    float near = 10.0f;
    // Distance of the far clipping plane.
    float far = 100.0f;
    // Left edge of the view window on the near plane.
    float left = -10.0f;
    // Bottom edge of the view window on the near plane.
    float bottom = -10.0f;
    // Width of the view window on the near plane.
    float width = 20.0f;
    // Height of the view window on the near plane.
    float height = 20.0f;
    // Applied after the projection; the identity when created.
    Matrix4<float> matrix = Matrix4<float>::identity();
};

} // namespace tessera::graphics3d
