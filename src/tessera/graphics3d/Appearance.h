#pragma once

#include <tessera/graphics3d/Resource.h>
#include <tessera/object/Pointer.h>

namespace tessera::graphics3d {

class Material;
class Shader;
class Texture;

// A material, up to eight textures (one per texture unit) and a shader, applied together through the
// calling thread's render context. Holds a reference to each member; null members leave their state as
// it is.
class Appearance : public Resource {
    TESSERA_CLASS(Resource, "Appearance")

public:
    // Texture units an appearance can fill.
    static constexpr int TEXTURE_UNITS = 8;

    Appearance();
    ~Appearance() override;

    // Shader first (its arrays and binding), then the material, then the textures of units 0 to 7.
    void apply();

    // The material, or null.
    Material* getMaterial() const { return material; }
    // The texture of a unit, or null.
    Texture* getTexture(int unit) const;
    // The shader, or null.
    Shader* getShader() const { return shader; }
    // Holds a new material (retained), releasing the old one; null clears it.
    void setMaterial(Material* newMaterial);
    // Units outside 0-7 are ignored.
    void setTexture(int unit, Texture* texture);
    // Holds a new shader (retained), releasing the old one; null clears it.
    void setShader(Shader* newShader);

private:
    Pointer<Material> material;
    Pointer<Texture> textures[TEXTURE_UNITS];
    Pointer<Shader> shader;
};

} // namespace tessera::graphics3d
