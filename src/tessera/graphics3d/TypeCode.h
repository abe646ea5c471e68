#pragma once

#include <cstdint>

namespace tessera::graphics3d {

// A component type code packs one vertex or parameter component into 32 bits: bits 0-7 the scalar type,
// bits 8-15 the number of scalars, bits 16-23 the component's size in bytes. A scalar type's low nibble is
// its size in bytes; 0x10 marks unsigned integers, 0x20 floating point.
constexpr int SCALAR_INT8 = 0x01;
constexpr int SCALAR_INT16 = 0x02;
constexpr int SCALAR_INT32 = 0x04;
constexpr int SCALAR_UINT8 = 0x11;
constexpr int SCALAR_UINT16 = 0x12;
constexpr int SCALAR_UINT32 = 0x14;
constexpr int SCALAR_FLOAT32 = 0x24;
constexpr int SCALAR_FLOAT64 = 0x28;

// The codes the system uses: positions, normals and colours; texture coordinates; a 4 x 4 matrix.
constexpr int TYPE_FLOAT3 = 0xC0324;
constexpr int TYPE_FLOAT2 = 0x80224;
constexpr int TYPE_MATRIX4 = 0x401024;

constexpr int makeTypeCode(int scalarType, unsigned scalars)
{
    return int(unsigned(scalarType & 0xFF) | (scalars & 0xFF) << 8 | ((scalars * (scalarType & 0xF)) & 0xFF) << 16);
}
constexpr int scalarTypeOf(int typeCode)
{
    return typeCode & 0xFF;
}
constexpr unsigned scalarCountOf(int typeCode)
{
    return unsigned(typeCode) >> 8 & 0xFF;
}
// Vertex formats read only four bits of the scalar count.
constexpr unsigned vertexScalarsOf(int typeCode)
{
    return unsigned(typeCode) >> 8 & 0xF;
}
constexpr unsigned componentSizeOf(int typeCode)
{
    return unsigned(typeCode) >> 16 & 0xFF;
}

// The OpenGL type of a scalar type, 0 for a scalar type outside the table.
unsigned glTypeOf(int scalarType);
bool isKnownScalarType(int scalarType);

} // namespace tessera::graphics3d
