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

    virtual void bind() = 0;
    virtual void unbind() = 0;
    virtual void recordBind(CommandList& list) = 0;
    virtual void recordUnbind(CommandList& list) = 0;

    std::uint32_t getArrayMask() const { return arrayMask; }
    void setArrayMask(std::uint32_t mask) { arrayMask = mask; }
    const ConstantList& getConstants() const { return constants; }

protected:
    // Called by the destructor of each concrete shader while its unbind still works: a shader destroyed
    // while current undoes its binding so that the next shader does not inherit it.
    void leaveShaderStack();

    ConstantList constants;
    std::uint32_t arrayMask = 0;
};

} // namespace tessera::graphics3d
