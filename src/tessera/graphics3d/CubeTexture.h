#pragma once

#include <tessera/graphics3d/Texture.h>

namespace tessera::graphics3d {

// A cube-map texture made from a chain of six faces per level (+X, −X, +Y, −Y, +Z, −Z), level by level.
// It clamps to the edge instead of repeating. Works in both profiles, as Texture2D does.
class CubeTexture : public Texture {
    TESSERA_CLASS(Texture, "CubeTexture")

public:
    // Wraps an existing cube-map texture object and reads the size of level 0 of its +X face.
    explicit CubeTexture(std::uint32_t glName);

    // The levels rule of Texture2D::create. Before any GL object is made, a chain that ends inside the six
    // faces of a requested level, a face that is not square, and a head without power-of-two sides (which
    // would be resized alone) throw TextureException, its message naming the level and face.
    static CubeTexture* create(graphics::Image* chain, int levels);

    // Width of level 0 of the +X face.
    std::int32_t getWidth() const { return width; }
    // Height of level 0 of the +X face.
    std::int32_t getHeight() const { return height; }

private:
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace tessera::graphics3d
