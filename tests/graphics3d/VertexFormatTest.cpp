/*
 * Pins down the integer codes that describe vertex data and the layout that a vertex format builds
 * from them, without needing an OpenGL context. A type code carries scalar type, count and byte
 * size; a format turns each added code into a component with an offset and grows its stride by
 * that size. The layout tests therefore rest on the sizes checked in the code tests. They use the
 * public components array directly, both to read offsets and to free a slot.
 */
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexFormat.h>

#include <gtest/gtest.h>

using namespace tessera::graphics3d;

TEST(TypeCodeTest, CodesInUseDecodeToTheirScalarsAndSizes)
{
    struct Case {
        int code;
        int scalarType;
        unsigned scalars;
        unsigned size;
    };
    // Size is count times scalar width: 0x200428 holds four 8-byte doubles, so 32. TYPE_MATRIX4
    // has 16 scalars, 0x10, whose low four bits are 0; that is why its vertex count below comes
    // out as 0.
    const Case cases[] = {
        {TYPE_FLOAT3, SCALAR_FLOAT32, 3, 12},   {TYPE_FLOAT2, SCALAR_FLOAT32, 2, 8},
        {TYPE_MATRIX4, SCALAR_FLOAT32, 16, 64}, {0x30301, SCALAR_INT8, 3, 3},
        {0x200428, SCALAR_FLOAT64, 4, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(scalarTypeOf(c.code), c.scalarType);
        EXPECT_EQ(scalarCountOf(c.code), c.scalars);
        EXPECT_EQ(componentSizeOf(c.code), c.size);
        // The round trip passes only type and count, so makeTypeCode has to derive the size
        // itself.
        EXPECT_EQ(makeTypeCode(c.scalarType, c.scalars), c.code);
    }
    // Vertex formats see only four bits of the count.
    EXPECT_EQ(vertexScalarsOf(TYPE_MATRIX4), 0u);
}

TEST(TypeCodeTest, ScalarTypesMapToTheirOpenGLTypes)
{
    EXPECT_EQ(glTypeOf(SCALAR_INT8), 0x1400u);    // GL_BYTE
    EXPECT_EQ(glTypeOf(SCALAR_UINT8), 0x1401u);   // GL_UNSIGNED_BYTE
    EXPECT_EQ(glTypeOf(SCALAR_INT16), 0x1402u);   // GL_SHORT
    EXPECT_EQ(glTypeOf(SCALAR_UINT16), 0x1403u);  // GL_UNSIGNED_SHORT
    EXPECT_EQ(glTypeOf(SCALAR_INT32), 0x1404u);   // GL_INT
    EXPECT_EQ(glTypeOf(SCALAR_UINT32), 0x1405u);  // GL_UNSIGNED_INT
    EXPECT_EQ(glTypeOf(SCALAR_FLOAT32), 0x1406u); // GL_FLOAT
    EXPECT_EQ(glTypeOf(SCALAR_FLOAT64), 0x140Au); // GL_DOUBLE
    // An unknown scalar type maps to 0 instead of failing.
    EXPECT_EQ(glTypeOf(0x03), 0u);
    EXPECT_FALSE(isKnownScalarType(0x22));
}

TEST(VertexFormatTest, NewFormatIsEmpty)
{
    VertexFormat format;
    EXPECT_EQ(format.stride, 0u);
    EXPECT_EQ(format.count, 0u);
    EXPECT_STREQ(format.getClassName().getText(), "Object:VertexFormat");
}

TEST(VertexFormatTest, PositionNormalTexCoordsAreLaidOutBackToBack)
{
    VertexFormat format;
    EXPECT_EQ(format.add(TYPE_FLOAT3, BINDING_POSITION), 0);
    EXPECT_EQ(format.add(TYPE_FLOAT3, BINDING_NORMAL), 1);
    EXPECT_EQ(format.add(TYPE_FLOAT2, bindingOfTextureUnit(0)), 2);
    // Each offset is the sum of the sizes before it: 0, 12, 12 + 12 = 24, and 24 + 8 = 32 for the
    // stride.
    EXPECT_EQ(format.components[0].offset, 0u);
    EXPECT_EQ(format.components[1].offset, 12u);
    EXPECT_EQ(format.components[2].offset, 24u);
    EXPECT_EQ(format.stride, 32u);
    EXPECT_EQ(format.count, 3u);
}

TEST(VertexFormatTest, SeventeenthAddIsRefusedAndChangesNothing)
{
    VertexFormat format;
    // i % 8 uses each texture unit twice, so a repeated binding takes a new slot and does not
    // replace the earlier one.
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(format.add(TYPE_FLOAT2, bindingOfTextureUnit(i % 8)), i);
    EXPECT_EQ(format.add(TYPE_FLOAT3, BINDING_POSITION), -1);
    EXPECT_EQ(format.stride, 16u * 8u);
    EXPECT_EQ(format.count, 16u);
}

TEST(VertexFormatTest, FreedSlotIsReusedWithoutOverlappingLaterComponents)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    format.add(TYPE_FLOAT3, BINDING_NORMAL);
    format.add(TYPE_FLOAT3, BINDING_COLOUR);
    format.components[1].binding = 0; // a slot whose binding is 0 is free

    // Before this call the stride is 36 and component 2 sits at 24. Eight bytes go in at offset
    // 12, giving 24 + 8 = 32 and 36 + 8 = 44; the count stays 3 because the slot was still
    // included in it.
    EXPECT_EQ(format.add(TYPE_FLOAT2, BINDING_TEXTURE_COORDINATES), 1);
    EXPECT_EQ(format.components[1].offset, 12u);
    EXPECT_EQ(format.components[2].offset, 32u); // moved up by the new component's size
    EXPECT_EQ(format.count, 3u);
    EXPECT_EQ(format.stride, 44u);
}

TEST(VertexFormatTest, CopyIsAnIndependentValue)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexFormat copy(format);
    copy.add(TYPE_FLOAT3, BINDING_NORMAL);
    EXPECT_EQ(format.count, 1u);
    EXPECT_EQ(copy.count, 2u);
    // The copy has a reference count of its own, starting at 1.
    EXPECT_EQ(copy.getReferenceCount(), 1);
    copy.clear();
    EXPECT_EQ(copy.count, 0u);
    EXPECT_EQ(copy.stride, 0u);
}
