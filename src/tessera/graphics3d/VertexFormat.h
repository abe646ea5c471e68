#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

// The interleaved layout of one vertex: up to 16 components, each tagged with the vertex arrays it feeds.
// A plain value, copied into every vertex buffer made from it.
class VertexFormat : public Object {
    TESSERA_CLASS(Object, "VertexFormat")

public:
    static constexpr unsigned MAXIMUM_COMPONENTS = 16;

    // A slot whose binding is 0 is free. scalars and glType are filled in when a vertex buffer is made.
    struct Component {
        int typeCode = 0;
        unsigned binding = 0;
        unsigned offset = 0;
        unsigned scalars = 0;
        unsigned glType = 0;
    };

    VertexFormat() = default;

    // Returns the slot index, or -1 when all slots are in use.
    int add(int typeCode, unsigned binding);
    // Back to no components.
    void clear();

    Component components[MAXIMUM_COMPONENTS];
    unsigned stride = 0;
    unsigned count = 0;
};

} // namespace tessera::graphics3d
