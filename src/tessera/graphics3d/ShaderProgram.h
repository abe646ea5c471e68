#pragma once

#include <tessera/graphics3d/Resource.h>

#include <cstdint>

namespace tessera::graphics3d {

// One compiled stage of a programmable shader: a GL shader object, deleted with the program.
class ShaderProgram : public Resource {
    TESSERA_CLASS(Resource, "ShaderProgram")

public:
    // Longer sources are refused before they reach the driver.
    static constexpr std::uint32_t MAX_SOURCE_LENGTH = 256 * 1024;

    // Sources under the length limit can still make the driver's compiler overflow its stack or take
    // gigabytes and minutes: it recurses once per level of an expression, and macros, nested loops and
    // arrays multiply what a few bytes ask for. A pre-pass refuses these before the driver sees them, with
    // a ShaderCompilerException that says what and on which line. Counted after macro expansion, with
    // each function call counting what the called function holds (the compiler inlines every call):
    //
    // Brackets ( [ { open inside one another.
    static constexpr std::uint32_t MAX_NESTING_DEPTH = 256;
    // Terms one expression chains: its operators, counting those of every bracket around the deepest
    // part and one for each bracket ("a + b * (c - d)" chains 4).
    static constexpr std::uint32_t MAX_EXPRESSION_TERMS = 1024;
    // Loops inside one another, also through calls.
    static constexpr std::uint32_t MAX_LOOP_DEPTH = 8;
    // Tokens of the whole source once macros are expanded and calls inlined; the preprocessor may make at
    // most four times as many while it expands.
    static constexpr std::uint32_t MAX_EXPANDED_TOKENS = 65536;
    // Scalar components of all arrays that are not uniform, together (float[4096], vec4[1024], mat4[256]).
    static constexpr std::uint32_t MAX_ARRAY_COMPONENTS = 4096;
    // Scalar components of all uniform arrays, together; the driver's own uniform limit is usually lower.
    static constexpr std::uint32_t MAX_UNIFORM_ARRAY_COMPONENTS = 65536;

    // Throws ShaderCompilerException when the source breaks one of the limits above; compile checks every
    // source with it. Needs no GL context.
    static void checkSource(const char* source);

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
    // ShaderCompilerException for a source that checkSource refuses, InvalidOperationException when
    // GL refuses the object or the source, ShaderCompilerException with the compiler's log when compiling
    // fails. No shader object is left behind on failure.
    static std::uint32_t compile(std::uint32_t type, const char* source);

    // The GL shader object; 0 when none.
    std::uint32_t shaderObject = 0;
};

} // namespace tessera::graphics3d
