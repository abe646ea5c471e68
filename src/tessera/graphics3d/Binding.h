#pragma once

namespace tessera::graphics3d {

// Binding mask: which vertex arrays a vertex component feeds, and which client arrays a shader enables.
// Bit 1 << j names array j; bits 0x2, 0x8, 0x200, 0x400 and 0x800 have no meaning.
constexpr unsigned BINDING_POSITION = 0x1;
constexpr unsigned BINDING_NORMAL = 0x4;
constexpr unsigned BINDING_COLOUR = 0x10;
constexpr unsigned BINDING_SECONDARY_COLOUR = 0x20;
constexpr unsigned BINDING_WEIGHT = 0x40;
constexpr unsigned BINDING_FOG_COORDINATE = 0x80;
constexpr unsigned BINDING_EDGE_FLAG = 0x100;
constexpr unsigned BINDING_TEXTURE_COORDINATES = 0x1000; // unit 0; unit i is 0x1000 << i
constexpr unsigned TEXTURE_UNITS = 8;
constexpr unsigned BINDING_ARRAYS = 20; // bits 0 .. 19

constexpr unsigned bindingOfTextureUnit(unsigned unit)
{
    return BINDING_TEXTURE_COORDINATES << unit;
}

// A core-profile context has no client arrays: there every array of the mask is the generic vertex
// attribute of a fixed location, which a `#version 330 core` program declares with `layout(location = n)`:
//   position 0, normal 1, colour 2, secondary colour 3, weight 4, fog coordinate 5, edge flag 6,
//   texture coordinates of unit i 8 + i.
// Normals and colours of integer types reach the program normalized to 0..1 (or -1..1), as the fixed
// pipeline takes them; the rest as they are. -1 for a bit that names no array.
constexpr int attributeLocationOf(unsigned bit)
{
    switch (bit) {
    case BINDING_POSITION:
        return 0;
    case BINDING_NORMAL:
        return 1;
    case BINDING_COLOUR:
        return 2;
    case BINDING_SECONDARY_COLOUR:
        return 3;
    case BINDING_WEIGHT:
        return 4;
    case BINDING_FOG_COORDINATE:
        return 5;
    case BINDING_EDGE_FLAG:
        return 6;
    default:
        for (unsigned unit = 0; unit < TEXTURE_UNITS; ++unit)
            if (bit == bindingOfTextureUnit(unit))
                return int(8 + unit);
        return -1;
    }
}

// The binding bit of a generic attribute location (attributeLocationOf's inverse); 0 for any other.
constexpr unsigned bindingOfAttributeLocation(int location)
{
    for (unsigned j = 0; j < BINDING_ARRAYS; ++j)
        if (attributeLocationOf(1u << j) == location && location >= 0)
            return 1u << j;
    return 0;
}

} // namespace tessera::graphics3d
