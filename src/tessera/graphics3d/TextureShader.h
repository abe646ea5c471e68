#pragma once

#include <tessera/graphics3d/FixedShader.h>

#include <cstdint>

namespace tessera::graphics3d {

// Fixed-function drawing of a textured mesh: while bound it enables `GL_TEXTURE_2D` on texture unit 0,
// which modulates the (lit) colour, and it consumes positions, normals and unit 0's texture
// coordinates: the layout a `MeshBuilder` with attributes 0x1005 builds. With it an appearance that
// holds a 2-D texture on unit 0 shows that texture with no other GL call; the flags are those of
// `FixedShader`. Unbinding disables the texture target again.
class TextureShader : public FixedShader {
    TESSERA_CLASS(FixedShader, "TextureShader")

public:
    // Positions, normals and unit 0's texture coordinates.
    static constexpr std::uint32_t ARRAY_MASK = 0x1005;

    // A shader with the flags of FixedShader (lighting by default) and ARRAY_MASK.
    explicit TextureShader(int flags = LIGHTING);
    ~TextureShader() override;

    // Binds the lighting of the flags, then enables GL_TEXTURE_2D on unit 0 (GL_MODULATE).
    void bind() override;
    // Disables GL_TEXTURE_2D on unit 0, then the lighting.
    void unbind() override;
    // Appends the calls of bind.
    void recordBind(CommandList& list) override;
    // Appends the calls of unbind.
    void recordUnbind(CommandList& list) override;
};

} // namespace tessera::graphics3d
