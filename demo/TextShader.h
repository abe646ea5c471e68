#pragma once

#include <tessera/graphics3d/FixedShader.h>

namespace tessera::demo {

// The help overlay's shader: fixed-function drawing with the 2-D texture of unit 0 (a glyph atlas, alpha
// only) modulating the current colour, so that glyphs take the colour and fade of the material. Consumes
// positions and unit 0's texture coordinates.
class TextShader : public graphics3d::FixedShader {
    TESSERA_CLASS(graphics3d::FixedShader, "TextShader")

public:
    static constexpr std::uint32_t ARRAY_MASK = 0x1001;

    TextShader();
    ~TextShader() override;

    void bind() override;
    void unbind() override;
    void recordBind(graphics3d::CommandList& list) override;
    void recordUnbind(graphics3d::CommandList& list) override;
};

} // namespace tessera::demo
