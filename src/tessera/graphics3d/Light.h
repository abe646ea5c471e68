#pragma once

#include <tessera/graphics3d/Resource.h>
#include <tessera/math/Vector4.h>

namespace tessera::graphics3d {

// A GL light's colours. Which slot it occupies and whether the slot is enabled is the light stack's
// business; apply only sends the light's parameters to a slot.
class Light : public Resource {
    TESSERA_CLASS(Resource, "Light")

public:
    Light() = default;
    // Empties and disables every slot of the calling thread's light stack that holds the light.
    ~Light() override;

    // Sends the light to GL light slot index; enabling the slot is the light stack's job.
    virtual void apply(int index) = 0;

    // Ambient intensity.
    Vector4<float> ambient{0.0f, 0.0f, 0.0f, 0.0f};
    // Diffuse intensity.
    Vector4<float> diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    // Specular intensity.
    Vector4<float> specular{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace tessera::graphics3d
