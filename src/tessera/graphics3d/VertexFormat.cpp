/*
 * Packs components into one interleaved vertex without padding, updating offsets and stride as
 * each slot is filled.
 */
#include <tessera/graphics3d/VertexFormat.h>

#include <tessera/graphics3d/TypeCode.h>

namespace tessera::graphics3d {

int VertexFormat::add(int typeCode, unsigned binding)
{
    unsigned slot = 0;
    while (slot < count && components[slot].binding != 0)
        ++slot;
    if (slot == MAXIMUM_COMPONENTS)
        return -1;

    unsigned size = componentSizeOf(typeCode);
    Component& component = components[slot];
    component.typeCode = typeCode;
    component.binding = binding;
    // A component starts where the slot before it ends: after a 12-byte TYPE_FLOAT3 in slot 0, a
    // TYPE_FLOAT2 gets offset 12 and the stride becomes 20.
    component.offset = slot == 0 ? 0 : components[slot - 1].offset + componentSizeOf(components[slot - 1].typeCode);
    if (slot == count) {
        ++count;
    } else {
        // A free slot inside the used range: the components behind it move up.
        for (unsigned later = slot + 1; later < count; ++later)
            components[later].offset += size;
    }
    stride += size;
    return int(slot);
}

void VertexFormat::clear()
{
    for (Component& component : components)
        component = Component();
    stride = 0;
    count = 0;
}

} // namespace tessera::graphics3d
