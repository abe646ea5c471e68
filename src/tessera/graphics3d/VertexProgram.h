#pragma once

#include <tessera/graphics3d/ShaderProgram.h>

namespace tessera::graphics3d {

// The vertex stage of a programmable shader.
class VertexProgram : public ShaderProgram {
    TESSERA_CLASS(ShaderProgram, "VertexProgram")

public:
    // A new program (count 1) compiled from the source; throws as ShaderProgram::compile.
    static VertexProgram* create(const char* source);

private:
    explicit VertexProgram(std::uint32_t shaderObject) : ShaderProgram(shaderObject) {}
};

} // namespace tessera::graphics3d
