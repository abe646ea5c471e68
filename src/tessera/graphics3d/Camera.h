#pragma once

#include <tessera/graphics3d/Resource.h>
#include <tessera/math/Matrix4.h>

namespace tessera::graphics3d {

// A perspective projection: the frustum through the window (left, bottom) to (left + width, bottom +
// height) on the near plane, followed by `matrix`.
class Camera : public Resource {
    TESSERA_CLASS(Resource, "Camera")

public:
    Camera() = default;

    // Loads matrix · frustum into GL's projection matrix and selects the previous matrix mode again.
    virtual void apply();

    // The frustum matrix, row-major.
    Matrix4<float> frustum() const;

    float near = 10.0f;
    float far = 100.0f;
    float left = -10.0f;
    float bottom = -10.0f;
    float width = 20.0f;
    float height = 20.0f;
    Matrix4<float> matrix = Matrix4<float>::identity();
};

} // namespace tessera::graphics3d
