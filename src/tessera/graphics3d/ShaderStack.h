#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::graphics3d {

class Shader;

// The shader now bound and the client arrays now enabled (a binding mask). The shader is not counted; a
// shader that is destroyed while current takes itself out.
class ShaderStack : public Object {
    TESSERA_CLASS(Object, "ShaderStack")

public:
    // Unbinds the previous shader, brings the client arrays to the new shader's mask, binds it. Null is
    // ignored.
    void set(Shader* shader);
    // Forgets the shader if it is current, undoing its binding.
    void remove(const Shader* shader);
    // Enables and disables client arrays so that exactly those of the mask are on; in a core-profile
    // context the generic attribute arrays of the render context's vertex array object (Binding.h).
    void updateArrays(std::uint32_t mask);

    // The current shader (not counted), or null.
    Shader* current = nullptr;
    // The client arrays now enabled.
    std::uint32_t arrayMask = 0;
};

} // namespace tessera::graphics3d
