#pragma once

#include <tessera/graphics3d/Light.h>
#include <tessera/math/Vector3.h>

namespace tessera::graphics3d {

// A positional light without a spot cone. Its position is transformed by the model-view matrix current
// when it is applied. Fixed-pipeline state: apply throws UnsupportedFeatureException in a core-profile
// context.
class PointLight : public Light {
    TESSERA_CLASS(Light, "PointLight")

public:
    PointLight();

    // Sends the colours, the position (w = 1, through the current model-view matrix) and the attenuation.
    void apply(int index) override;

    // Where the light is.
    Vector3<float> position{0.0f, 0.0f, 0.0f};
    // Constant attenuation.
    float constantAttenuation = 1.0f;
    // Attenuation with distance.
    float linearAttenuation = 0.0f;
    // Attenuation with the square of the distance.
    float quadraticAttenuation = 0.0f;
};

} // namespace tessera::graphics3d
