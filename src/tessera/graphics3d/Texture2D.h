#pragma once

#include <tessera/graphics3d/Texture.h>

namespace tessera::graphics3d {

// A 2-D texture made from an image chain (mipmap levels, largest first). Works in both profiles; in a
// core-profile context levels −2 are built with glGenerateMipmap once level 0 is uploaded, alpha formats
// are kept in the red channel and sampled as alpha (0, 0, 0, a), and colour-index (INDEX8) images throw
// UnsupportedFeatureException before anything reaches GL.
class Texture2D : public Texture {
    TESSERA_CLASS(Texture, "Texture2D")

public:
    // Wraps an existing 2-D texture object and reads the size of its level 0.
    explicit Texture2D(std::uint32_t glName);

    // Uploads the chain: levels −2 uploads level 0 and lets GL build the rest, −1 every image (at most
    // 256), n ≥ 1 the first n (1 for a single picture, such as a font's atlas). A head without
    // power-of-two sides is resized and uploaded alone. TextureException, before anything reaches GL,
    // for levels 0 or below −2 (a texture without a single image); TypeException for a pixel format GL
    // cannot take; TextureException, its message saying what failed, for a picture whose power-of-two
    // sides exceed GL's maximum (checked before resizing) or when GL fails.
    static Texture2D* create(graphics::Image* image, int levels);

    // Width of level 0.
    std::int32_t getWidth() const { return width; }
    // Height of level 0.
    std::int32_t getHeight() const { return height; }

private:
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace tessera::graphics3d
