#pragma once

#include <tessera/container/Array.h>
#include <tessera/graphics3d/Shader.h>
#include <tessera/graphics3d/ShaderProgram.h>
#include <tessera/object/Pointer.h>

#include <cstdint>

namespace tessera::graphics3d {

// A shader run by a GLSL program: construct, attach the vertex and the pixel program, link, then use it as
// an appearance's shader. Linking finds the built-in vertex attributes the program reads (its array mask)
// and gives every sampler uniform its own texture unit, in the order GL lists the uniforms.
//
// Works in both profiles. In a core-profile context (`#version 330 core` and later programs) there are no
// built-in attributes: the array mask comes from the locations of the program's own attributes, which it
// declares with `layout(location = n)` by the table in Binding.h (position 0, normal 1, colour 2, texture
// coordinates of unit i 8 + i); attributes at other locations feed no mesh array.
class ProgrammableShader : public Shader {
    TESSERA_CLASS(Shader, "ProgrammableShader")

public:
    // Creates the program object: UnsupportedFeatureException without OpenGL 2.0 program objects,
    // InvalidOperationException when GL fails.
    ProgrammableShader();
    ~ProgrammableShader() override;

    // True when the program is attached (or already was); false, keeping nothing, when GL refuses it.
    bool attach(ShaderProgram* program);
    // ShaderLinkerException when linking fails: "Linking envshader.vp and envshader.pp failed: " and the
    // linker's log, naming each program by its name (setName) or, without one, by its kind.
    void link();

    // Whether GL validates the program in the current state.
    bool isValid() const override;

    void bind() override;
    void unbind() override;
    void recordBind(CommandList& list) override;
    void recordUnbind(CommandList& list) override;

    // The GL program object.
    std::uint32_t getProgramObject() const { return programObject; }
    // The attached stage programs, in the order of attachment.
    const Array<Pointer<ShaderProgram>>& getPrograms() const { return programs; }

    // The binding bit of a built-in attribute name (case does not matter), 0 for any other name.
    static std::uint32_t bindingOfAttribute(const char* name);

private:
    String describePrograms() const;
    std::uint32_t scanAttributes() const;
    void numberSamplers() const;

    Array<Pointer<ShaderProgram>> programs;
    std::uint32_t programObject = 0;
};

} // namespace tessera::graphics3d
