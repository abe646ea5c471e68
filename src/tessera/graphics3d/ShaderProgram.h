#pragma once

#include <tessera/graphics3d/Resource.h>

#include <cstdint>

namespace tessera::graphics3d {

// One compiled stage of a programmable shader: a GL shader object, deleted with the program.
class ShaderProgram : public Resource {
    TESSERA_CLASS(Resource, "ShaderProgram")

public:
    // Longer sources are refused before they reach the driver: a GLSL compiler's recursive descent can
    // overflow its stack on a long enough expression.
    static constexpr std::uint32_t MAX_SOURCE_LENGTH = 256 * 1024;

    ~ShaderProgram() override;

    virtual void apply() {}
    virtual void unapply() {}

    std::uint32_t getShaderObject() const { return shaderObject; }

protected:
    explicit ShaderProgram(std::uint32_t shaderObject) : shaderObject(shaderObject) {}

    // Compiles one stage from NUL-terminated source: UnsupportedFeatureException without program objects,
    // ShaderCompilerException for a source longer than MAX_SOURCE_LENGTH, InvalidOperationException when
    // GL refuses the object or the source, ShaderCompilerException with the compiler's log when compiling
    // fails. No shader object is left behind on failure.
    static std::uint32_t compile(std::uint32_t type, const char* source);

    std::uint32_t shaderObject = 0;
};

} // namespace tessera::graphics3d
