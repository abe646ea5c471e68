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

} // namespace tessera::graphics3d
