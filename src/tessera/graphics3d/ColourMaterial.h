#pragma once

#include <tessera/graphics3d/Material.h>
#include <tessera/math/Vector4.h>

namespace tessera::graphics3d {

// Ambient, diffuse, specular and emitted colour and shininess of both faces. Applying it also makes the
// ambient colour the current colour, for drawing with lighting off. Fixed-pipeline state: apply throws
// UnsupportedFeatureException in a core-profile context (record still records).
class ColourMaterial : public Material {
    TESSERA_CLASS(Material, "ColourMaterial")

public:
    ColourMaterial() = default;

    // Sends the four colours and the shininess for both faces, then the ambient colour as the current colour.
    void apply() override;
    bool record(CommandList& list) override;

    // Sets the ambient colour (red, green, blue, alpha).
    void setAmbient(const float rgba[4]) { copy(ambient, rgba); }
    // Sets the diffuse colour.
    void setDiffuse(const float rgba[4]) { copy(diffuse, rgba); }
    // Sets the specular colour.
    void setSpecular(const float rgba[4]) { copy(specular, rgba); }
    // Sets the emitted colour.
    void setEmission(const float rgba[4]) { copy(emission, rgba); }
    // Sets the ambient colour.
    void setAmbient(float r, float g, float b, float a) { ambient = {r, g, b, a}; }
    // Sets the diffuse colour.
    void setDiffuse(float r, float g, float b, float a) { diffuse = {r, g, b, a}; }
    // Sets the specular colour.
    void setSpecular(float r, float g, float b, float a) { specular = {r, g, b, a}; }
    // Sets the emitted colour.
    void setEmission(float r, float g, float b, float a) { emission = {r, g, b, a}; }
    // Sets the specular exponent.
    void setShininess(float value) { shininess = value; }

    // Ambient reflectance.
    Vector4<float> ambient{0.0f, 0.0f, 0.0f, 0.0f};
    // Diffuse reflectance.
    Vector4<float> diffuse{0.0f, 0.0f, 0.0f, 0.0f};
    // Specular reflectance.
    Vector4<float> specular{0.0f, 0.0f, 0.0f, 0.0f};
    // Emitted colour.
    Vector4<float> emission{0.0f, 0.0f, 0.0f, 0.0f};
    // Specular exponent.
    float shininess = 0.0f;

private:
    static void copy(Vector4<float>& to, const float rgba[4]) { to = {rgba[0], rgba[1], rgba[2], rgba[3]}; }
};

} // namespace tessera::graphics3d
