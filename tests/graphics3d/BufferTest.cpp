// Vertex and index buffers in client memory: layout and storage without OpenGL.

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tessera::graphics3d;

// getArray() is indexed by the bit number of a binding: 0 for position, 4 for colour and 12 for
// texture coordinates. Both arrays fed by the first component must describe the same type, scalar
// count and offset.
TEST(VertexBufferTest, ArraysDescribeEveryBindingBitOfEveryComponent)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION | BINDING_TEXTURE_COORDINATES); // 0x1001 feeds two arrays
    format.add(makeTypeCode(SCALAR_UINT8, 4), BINDING_COLOUR);
    VertexBuffer* buffer = VertexBuffer::create(format, 4, USAGE_CLIENT_MEMORY);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer->getClassName().getText(), "Object:Resource:VertexBuffer");
    // The union of the binding bits of both components: 0x1001 | 0x10.
    EXPECT_EQ(buffer->getAvailable(), 0x1011u);

    const VertexBuffer::ArrayPointer& position = buffer->getArray(0);
    const VertexBuffer::ArrayPointer& texCoords = buffer->getArray(12);
    const VertexBuffer::ArrayPointer& colour = buffer->getArray(4);
    EXPECT_EQ(position.glType, 0x1406u); // GL_FLOAT
    EXPECT_EQ(position.scalars, 3u);
    EXPECT_EQ(position.offset, 0u);
    EXPECT_EQ(texCoords.glType, position.glType);
    EXPECT_EQ(texCoords.scalars, position.scalars);
    EXPECT_EQ(texCoords.offset, position.offset);
    EXPECT_EQ(colour.glType, 0x1401u); // GL_UNSIGNED_BYTE
    EXPECT_EQ(colour.scalars, 4u);
    EXPECT_EQ(colour.offset, 12u);
    // A GL type of 0 marks an array the format does not supply.
    EXPECT_EQ(buffer->getArray(2).glType, 0u); // no normal
    // The components keep the order in which they were added, so index 1 is the colour.
    EXPECT_EQ(buffer->getFormat().components[1].scalars, 4u);
    EXPECT_EQ(buffer->getFormat().components[1].glType, 0x1401u);
    buffer->release();
}

TEST(VertexBufferTest, ClientMemoryLocksToItsMemoryAndTakesWrites)
{
    VertexFormat format;
    format.add(TYPE_FLOAT2, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 3, USAGE_CLIENT_MEMORY);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getBufferId(), 0u);
    EXPECT_EQ(buffer->getUsage(), 0u);
    EXPECT_EQ(buffer->getVertexCount(), 3u);

    const float vertices[] = {1, 2, 3, 4};
    // Positions and counts are in vertices, not bytes. Vertex 1 starts at byte 8, which is why the
    // comparison below begins at float 2. Vertex 0 is not written, so its contents are not
    // checked.
    buffer->write(1, vertices, 2);
    auto* data = static_cast<float*>(buffer->lock(LOCK_READ));
    ASSERT_EQ(data, buffer->getData());
    EXPECT_TRUE(buffer->isLocked());
    EXPECT_EQ(std::memcmp(data + 2, vertices, sizeof vertices), 0);
    buffer->unlock();
    EXPECT_FALSE(buffer->isLocked());
    EXPECT_EQ(buffer->getData(), data); // client memory stays where it is
    buffer->release();
}

TEST(VertexBufferTest, WritesPastTheEndAreRefused)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 2, USAGE_CLIENT_MEMORY);
    const float zero[6] = {};
    // Gives the memory known contents, so that any stray write shows up in the comparison.
    buffer->write(0, zero, 2);
    const float vertices[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    // 1 + 2 = 3 exceeds the 2 vertices. Nothing is copied, not even the one vertex that would fit.
    buffer->write(1, vertices, 2);
    // Wrapped, 0xFFFFFFFF + 2 is 1, which would pass a plain comparison with the vertex count.
    buffer->write(0xFFFFFFFFu, vertices, 2); // the sum wraps in 32 bits
    auto* data = static_cast<float*>(buffer->lock(LOCK_READ));
    EXPECT_EQ(std::memcmp(data, zero, sizeof zero), 0);
    buffer->unlock();
    buffer->release();
}

TEST(VertexBufferTest, UnknownUsageCodesMakeNoBuffer)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    // Valid codes run from 1 to 4, so 0 and 5 test just outside both ends. Failure is reported as
    // a null pointer.
    EXPECT_EQ(VertexBuffer::create(format, 1, 0), nullptr);
    EXPECT_EQ(VertexBuffer::create(format, 1, 5), nullptr);
}

TEST(VertexBufferTest, EmptyBufferInClientMemoryIsValid)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 0, USAGE_CLIENT_MEMORY);
    ASSERT_NE(buffer, nullptr);
    // Even with zero vertices the address is not null, so callers can keep treating null as a
    // failed lock.
    EXPECT_NE(buffer->lock(LOCK_REPLACE), nullptr);
    buffer->unlock();
    buffer->release();
}

TEST(IndexBufferTest, OnlyElementSizesOneTwoAndFourAreMade)
{
    // A glType of 0 marks a size that create() must refuse.
    struct Case {
        unsigned size;
        unsigned glType;
    };
    // The accepted sizes map to GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT and GL_UNSIGNED_INT.
    const Case cases[] = {{1, 0x1401}, {2, 0x1403}, {4, 0x1405}, {0, 0}, {3, 0}, {8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        IndexBuffer* buffer = IndexBuffer::create(c.size, 6, USAGE_CLIENT_MEMORY);
        if (c.glType == 0) {
            EXPECT_EQ(buffer, nullptr);
            // A refused size leaves no buffer to query or release.
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(buffer->getClassName().getText(), "Object:Resource:IndexBuffer");
        EXPECT_EQ(buffer->getGlType(), c.glType);
        EXPECT_EQ(buffer->getElementSize(), c.size);
        EXPECT_EQ(buffer->getCount(), 6u);
        EXPECT_EQ(buffer->getBufferId(), 0u);
        buffer->release();
    }
}

TEST(IndexBufferTest, ClientMemoryWritesLandAtTheirIndexAndOverrunsAreRefused)
{
    IndexBuffer* buffer = IndexBuffer::create(2, 4, USAGE_CLIENT_MEMORY);
    const unsigned short zero[4] = {};
    buffer->write(0, zero, 4);
    const unsigned short values[] = {7, 8};
    // The offset counts elements, so 7 and 8 land in elements 2 and 3 and just reach the end.
    buffer->write(2, values, 2);
    // 3 + 2 = 5 exceeds the 4 elements. A partial copy would turn element 3 from 8 into 7, which
    // the check below would catch.
    buffer->write(3, values, 2);
    auto* data = static_cast<unsigned short*>(buffer->lock(LOCK_READ));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(buffer->isLocked());
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[2], 7);
    EXPECT_EQ(data[3], 8);
    buffer->unlock();
    EXPECT_FALSE(buffer->isLocked());
    buffer->release();
}
