#pragma once

#include <tessera/graphics3d/FixedShader.h>

namespace tessera::demo {

// The sky's shader: fixed-function drawing with cube mapping switched on for texture unit 0, modulated by
// the current colour. Consumes positions, normals and unit 0's texture coordinates.
class CubeTextureShader : public graphics3d::FixedShader {
    TESSERA_CLASS(graphics3d::FixedShader, "CubeTextureShader")

public:
    static constexpr std::uint32_t ARRAY_MASK = 0x1005;

    explicit CubeTextureShader(int flags = 0);
    ~CubeTextureShader() override;

    void bind() override;
    void unbind() override;
    void recordBind(graphics3d::CommandList& list) override;
    void recordUnbind(graphics3d::CommandList& list) override;
};

} // namespace tessera::demo
