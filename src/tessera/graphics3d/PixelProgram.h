#pragma once

#include <tessera/graphics3d/ShaderProgram.h>

namespace tessera::graphics3d {

// The fragment stage of a programmable shader.
class PixelProgram : public ShaderProgram {
    TESSERA_CLASS(ShaderProgram, "PixelProgram")

public:
    // A new program (count 1) compiled from the source; throws as ShaderProgram::compile.
    static PixelProgram* create(const char* source);

private:
    explicit PixelProgram(std::uint32_t shaderObject) : ShaderProgram(shaderObject) {}
};

} // namespace tessera::graphics3d
