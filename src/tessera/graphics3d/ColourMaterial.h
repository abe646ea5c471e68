#pragma once

#include <tessera/graphics3d/Material.h>
#include <tessera/math/Vector4.h>

namespace tessera::graphics3d {

// Ambient, diffuse, specular and emitted colour and shininess of both faces. Applying it also makes the
// ambient colour the current colour, for drawing with lighting off.
class ColourMaterial : public Material {
    TESSERA_CLASS(Material, "ColourMaterial")

public:
    ColourMaterial() = default;

    void apply() override;
    bool record(CommandList& list) override;

    void setAmbient(const float rgba[4]) { copy(ambient, rgba); }
    void setDiffuse(const float rgba[4]) { copy(diffuse, rgba); }
    void setSpecular(const float rgba[4]) { copy(specular, rgba); }
    void setEmission(const float rgba[4]) { copy(emission, rgba); }
    void setAmbient(float r, float g, float b, float a) { ambient = {r, g, b, a}; }
    void setDiffuse(float r, float g, float b, float a) { diffuse = {r, g, b, a}; }
    void setSpecular(float r, float g, float b, float a) { specular = {r, g, b, a}; }
    void setEmission(float r, float g, float b, float a) { emission = {r, g, b, a}; }
    void setShininess(float value) { shininess = value; }

    Vector4<float> ambient{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4<float> diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4<float> specular{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4<float> emission{0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;

private:
    static void copy(Vector4<float>& to, const float rgba[4]) { to = {rgba[0], rgba[1], rgba[2], rgba[3]}; }
};

} // namespace tessera::graphics3d
