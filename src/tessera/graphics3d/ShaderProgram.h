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

    // Does nothing; kept for the order of the operations.
    virtual void apply() {}
    // Does nothing; kept for the order of the operations.
    virtual void unapply() {}

    // The GL shader object.
    std::uint32_t getShaderObject() const { return shaderObject; }

protected:
    // Holds a compiled GL shader object (deleted with the program).
    explicit ShaderProgram(std::uint32_t shaderObject) : shaderObject(shaderObject) {}

    // Compiles one stage from NUL-terminated source: UnsupportedFeatureException without program objects,
    // ShaderCompilerException for a source longer than MAX_SOURCE_LENGTH, InvalidOperationException when
    // GL refuses the object or the source, ShaderCompilerException with the compiler's log when compiling
    // fails. No shader object is left behind on failure.
    static std::uint32_t compile(std::uint32_t type, const char* source);

    // The GL shader object; 0 when none.
    std::uint32_t shaderObject = 0;
};

} // namespace tessera::graphics3d
