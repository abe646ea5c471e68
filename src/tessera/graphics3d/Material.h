#pragma once

#include <tessera/graphics3d/Resource.h>

namespace tessera::graphics3d {

class CommandList;

// Surface colours. The base material changes nothing and records nothing.
class Material : public Resource {
    TESSERA_CLASS(Resource, "Material")

public:
    Material() = default;
    // Takes the material out of the calling thread's material stack.
    ~Material() override;

    // Sends the material to GL; the base material sends nothing.
    virtual void apply() {}
    // Appends the calls of apply; false when the material has none.
    virtual bool record(CommandList& /*list*/) { return false; }
};

} // namespace tessera::graphics3d
