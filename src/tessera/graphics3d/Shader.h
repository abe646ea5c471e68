#pragma once

#include <tessera/graphics3d/ConstantList.h>
#include <tessera/graphics3d/Resource.h>

#include <cstdint>

namespace tessera::graphics3d {

class CommandList;

// How vertices and fragments are processed while a mesh is drawn, and which client vertex arrays that
// needs (a binding mask): the shader stack enables exactly those arrays when the shader becomes current.
class Shader : public Resource {
    TESSERA_CLASS(Resource, "Shader")

public:
    Shader() = default;
    // Takes the shader out of the calling thread's shader stack if it is still current there.
    ~Shader() override;

    // Makes the shader's state current; the shader stack calls it after the client arrays are set.
    virtual void bind() = 0;
    // Undoes what bind enabled; called before the next shader's bind.
    virtual void unbind() = 0;
    // Appends the calls of bind to a command list.
    virtual void recordBind(CommandList& list) = 0;
    // Appends the calls of unbind to a command list.
    virtual void recordUnbind(CommandList& list) = 0;

    // The client arrays the shader consumes: binding bits (BINDING_ constants).
    std::uint32_t getArrayMask() const { return arrayMask; }
    // Sets the arrays to enable; it must match the meshes drawn with the shader.
    void setArrayMask(std::uint32_t mask) { arrayMask = mask; }
    // The program constants; empty for fixed-function shaders.
    const ConstantList& getConstants() const { return constants; }

protected:
    // Called by the destructor of each concrete shader while its unbind still works: a shader destroyed
    // while current undoes its binding so that the next shader does not inherit it.
    void leaveShaderStack();

    // Program constants.
    ConstantList constants;
    // Client arrays the shader consumes.
    std::uint32_t arrayMask = 0;
};

} // namespace tessera::graphics3d
