#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::graphics3d {

class Texture;

// The texture bound on each of the eight texture units and the target that unit last used; textures are
// not counted (a texture clears itself from every unit when it is destroyed).
class TextureStack : public Object {
    TESSERA_CLASS(Object, "TextureStack")

public:
    // Texture units cached.
    static constexpr int UNITS = 8;

    TextureStack();

    // Binds the texture on the unit when it is not the one held there, moving the unit's enabled target
    // along when the texture's target differs (in a core-profile context, which has no enabled targets, it
    // only binds). Null and units outside 0-7 are ignored.
    void set(int unit, Texture* texture);
    // Empties every unit that holds the texture.
    void remove(const Texture* texture);

    // The texture of each unit (not counted), or null.
    Texture* textures[UNITS] = {};
    // The target of each unit; GL_TEXTURE_2D at first.
    std::uint32_t targets[UNITS];
};

} // namespace tessera::graphics3d
