#pragma once

#include <tessera/graphics3d/Light.h>
#include <tessera/math/Vector3.h>

namespace tessera::graphics3d {

// A positional light without a spot cone. Its position is transformed by the model-view matrix current
// when it is applied.
class PointLight : public Light {
    TESSERA_CLASS(Light, "PointLight")

public:
    PointLight();

    void apply(int index) override;

    Vector3<float> position{0.0f, 0.0f, 0.0f};
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

} // namespace tessera::graphics3d
