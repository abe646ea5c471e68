#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

// The interleaved layout of one vertex: up to 16 components, each tagged with the vertex arrays it feeds.
// A plain value, copied into every vertex buffer made from it.
class VertexFormat : public Object {
    TESSERA_CLASS(Object, "VertexFormat")

public:
    // Component slots of a format.
    static constexpr unsigned MAXIMUM_COMPONENTS = 16;

    // A slot whose binding is 0 is free. scalars and glType are filled in when a vertex buffer is made.
    struct Component {
        // The component type code.
        int typeCode = 0;
        // The binding bits of the array it feeds; 0 for a free slot.
        unsigned binding = 0;
        // Byte offset in the vertex.
        unsigned offset = 0;
        // Scalars, filled in when a vertex buffer is made.
        unsigned scalars = 0;
        // GL type, filled in when a vertex buffer is made.
        unsigned glType = 0;
    };

    VertexFormat() = default;

    // Returns the slot index, or -1 when all slots are in use.
    int add(int typeCode, unsigned binding);
    // Back to no components.
    void clear();

    // The slots, used from slot 0.
    Component components[MAXIMUM_COMPONENTS];
    // Bytes per vertex.
    unsigned stride = 0;
    // Slots in use.
    unsigned count = 0;
};

} // namespace tessera::graphics3d
