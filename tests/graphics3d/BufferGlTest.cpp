// Vertex and index buffers against a real OpenGL context: buffer objects, mapping and array pointers.

#include "support/GeometryGlFixture.h"

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>

#include <cstdint>
#include <cstring>

using namespace tessera::graphics3d;

namespace {

// Components are packed in the order they are added: offsets 0, 12 and 24, for a stride of 32
// bytes.
VertexFormat positionNormalTexCoords()
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    format.add(TYPE_FLOAT3, BINDING_NORMAL);
    format.add(TYPE_FLOAT2, BINDING_TEXTURE_COORDINATES);
    return format;
}

// While a buffer object is bound, GL takes an array pointer as a byte offset into it, so expected
// offsets have to be compared as pointers.
const void* offset(std::uintptr_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// For texture coordinates the answer depends on the client active texture unit, which the caller
// selects beforehand.
const void* arrayPointer(GLenum which)
{
    void* pointer = nullptr;
    glGetPointerv(which, &pointer);
    return pointer;
}

GLint integer(GLenum which)
{
    GLint value = 0;
    glGetIntegerv(which, &value);
    return value;
}

} // namespace

using BufferGlTest = GeometryGlFixture;

TEST_F(BufferGlTest, UsageCodesOneToThreeMakeSizedBufferObjects)
{
    // Ordered by usage code, which starts at 1, hence the lookup with usage - 1.
    const GLenum hints[] = {GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW};
    for (int usage = USAGE_STATIC; usage <= USAGE_STREAM; ++usage) {
        SCOPED_TRACE(usage);
        VertexBuffer* buffer = VertexBuffer::create(positionNormalTexCoords(), 10, usage);
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(buffer->getBufferId(), 0u);
        EXPECT_EQ(buffer->getUsage(), hints[usage - 1]);
        // A buffer object has no address to hand out until it is locked.
        EXPECT_EQ(buffer->getData(), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, buffer->getBufferId());
        GLint size = 0;
        GLint hint = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &hint);
        // 10 vertices of 32 bytes each.
        EXPECT_EQ(size, 320);
        EXPECT_EQ(GLenum(hint), hints[usage - 1]);
        buffer->release();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BufferGlTest, UsageFourIsClientMemoryEvenWithBufferObjects)
{
    VertexBuffer* vertices = VertexBuffer::create(positionNormalTexCoords(), 4, USAGE_CLIENT_MEMORY);
    IndexBuffer* indices = IndexBuffer::create(2, 4, USAGE_CLIENT_MEMORY);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(vertices->getBufferId(), 0u);
    EXPECT_EQ(indices->getBufferId(), 0u);
    EXPECT_NE(vertices->lock(LOCK_READ), nullptr);
    // Locking client memory again while it is locked succeeds and gives the same address, unlike a
    // buffer object, where the second lock returns null. One unlock() then ends both.
    EXPECT_EQ(vertices->lock(LOCK_READ), vertices->getData());
    EXPECT_TRUE(vertices->isLocked());
    EXPECT_EQ(indices->lock(LOCK_READ), indices->getData());
    EXPECT_TRUE(indices->isLocked());
    vertices->unlock();
    indices->unlock();
    vertices->release();
    indices->release();
}

TEST_F(BufferGlTest, ReplacedVerticesReadBackThroughAReadLock)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 3, USAGE_STATIC);
    ASSERT_NE(buffer, nullptr);
    // The nine floats are all written before unlock(), so the later read does not depend on what
    // the storage held at creation.
    auto* out = static_cast<float*>(buffer->lock(LOCK_REPLACE));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(buffer->isLocked());
    for (int i = 0; i < 9; ++i)
        out[i] = float(i);
    buffer->unlock();
    EXPECT_FALSE(buffer->isLocked());
    // The mapped address is gone after unlock(), so getData() returns to null and the old pointer
    // must not be used.
    EXPECT_EQ(buffer->getData(), nullptr);

    const float replacement[] = {-1, -2, -3};
    // Replaces vertex 2 alone, which is floats 6 to 8. Float 4 belongs to vertex 1 and has to keep
    // the value 4 from the first lock.
    buffer->write(2, replacement, 1);

    auto* in = static_cast<const float*>(buffer->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    EXPECT_FLOAT_EQ(in[4], 4.0f);
    EXPECT_FLOAT_EQ(in[6], -1.0f);
    EXPECT_FLOAT_EQ(in[8], -3.0f);
    buffer->unlock();
    buffer->release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BufferGlTest, SecondLockFailsAndKeepsTheFirstMapping)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 3, USAGE_DYNAMIC);
    void* mapped = buffer->lock(LOCK_REPLACE);
    ASSERT_NE(mapped, nullptr);
    // Null reports the refusal. The first mapping stays in place, so the buffer remains locked and
    // getData() still gives the first address.
    EXPECT_EQ(buffer->lock(LOCK_READ), nullptr);
    EXPECT_TRUE(buffer->isLocked());
    EXPECT_EQ(buffer->getData(), mapped);
    std::memset(mapped, 0, 36); // the first caller's pointer still works
    buffer->unlock();
    buffer->unlock(); // unlocking twice asks nothing of the driver
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(buffer->lock(0), nullptr); // lock mode 0 means nothing
    EXPECT_FALSE(buffer->isLocked());
    buffer->release();
}

TEST_F(BufferGlTest, DestroyingABufferDeletesItsBufferObject)
{
    VertexBuffer* vertices = VertexBuffer::create(positionNormalTexCoords(), 3, USAGE_STATIC);
    IndexBuffer* indices = IndexBuffer::create(4, 3, USAGE_STATIC);
    // The names are copied now because the buffers are destroyed by release() and cannot be asked
    // afterwards.
    GLuint vertexId = vertices->getBufferId();
    GLuint indexId = indices->getBufferId();
    // GL reports a name as a buffer once it has been bound, not merely generated, so this also
    // shows that create() made real storage.
    ASSERT_TRUE(glIsBuffer(vertexId));
    ASSERT_TRUE(glIsBuffer(indexId));
    vertices->release();
    indices->release();
    EXPECT_FALSE(glIsBuffer(vertexId));
    EXPECT_FALSE(glIsBuffer(indexId));
}

TEST_F(BufferGlTest, IndexBufferObjectsHoldTheirIndices)
{
    IndexBuffer* buffer = IndexBuffer::create(4, 6, USAGE_STATIC);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(buffer->getBufferId(), 0u);
    GLint size = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->getBufferId());
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // 6 indices of 4 bytes each.
    EXPECT_EQ(size, 24);

    const std::uint32_t values[] = {5, 4, 3, 2, 1, 0};
    buffer->write(0, values, 6);
    // 4 + 6 = 10 exceeds the 6 elements. The write is refused whole, not cut short: otherwise
    // elements 4 and 5 would become 5 and 4, and the comparison below would fail.
    buffer->write(4, values, 6); // past the end: refused
    auto* in = static_cast<const std::uint32_t*>(buffer->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::memcmp(in, values, sizeof values), 0);
    buffer->unlock();
    buffer->release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BufferGlTest, BindPointsTheArraysIntoTheBufferObject)
{
    VertexFormat format = positionNormalTexCoords();
    // The colour adds 4 bytes at offset 32 and the second set of texture coordinates 8 bytes at
    // offset 36, which brings the stride to 44.
    format.add(makeTypeCode(SCALAR_UINT8, 4), BINDING_COLOUR);
    format.add(makeTypeCode(SCALAR_FLOAT32, 2), bindingOfTextureUnit(3));
    VertexBuffer* buffer = VertexBuffer::create(format, 4, USAGE_STATIC);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->getStride(), 44u);
    // Starts with no buffer bound, so the binding checked below must come from bind().
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // A mask with all bits set asks for every array the format supplies.
    buffer->bind(~0u);
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), buffer->getBufferId());
    EXPECT_EQ(arrayPointer(GL_VERTEX_ARRAY_POINTER), offset(0));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_SIZE), 3);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_STRIDE), 44);
    EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BUFFER_BINDING)), buffer->getBufferId());
    EXPECT_EQ(arrayPointer(GL_NORMAL_ARRAY_POINTER), offset(12));
    EXPECT_EQ(arrayPointer(GL_COLOR_ARRAY_POINTER), offset(32));
    EXPECT_EQ(integer(GL_COLOR_ARRAY_TYPE), GL_UNSIGNED_BYTE);
    EXPECT_EQ(integer(GL_COLOR_ARRAY_SIZE), 4);
    // Texture coordinate state is kept per client unit, so units 0 and 3 are queried separately.
    // Unit 0 is selected again at the end to leave the default for later code.
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(arrayPointer(GL_TEXTURE_COORD_ARRAY_POINTER), offset(24));
    EXPECT_EQ(integer(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
    glClientActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(arrayPointer(GL_TEXTURE_COORD_ARRAY_POINTER), offset(36));
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    buffer->release();
}

TEST_F(BufferGlTest, BindOfAnArrayTheBufferLacksOnlyBindsTheBuffer)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 4, USAGE_STATIC);
    static const float elsewhere[12] = {};
    // GL records the bound buffer along with each array pointer. With none bound, the two calls
    // below store plain client addresses that serve as markers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glNormalPointer(GL_FLOAT, 0, elsewhere);
    glVertexPointer(3, GL_FLOAT, 0, elsewhere);

    // The format has no normals, so the marker pointers must survive, including the position
    // pointer: that array exists but was not asked for.
    buffer->bind(BINDING_NORMAL);
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), buffer->getBufferId());
    EXPECT_EQ(arrayPointer(GL_NORMAL_ARRAY_POINTER), elsewhere);
    EXPECT_EQ(arrayPointer(GL_VERTEX_ARRAY_POINTER), elsewhere);
    // Still 0, because binding a buffer does not change arrays specified earlier.
    EXPECT_EQ(integer(GL_NORMAL_ARRAY_BUFFER_BINDING), 0);
    buffer->release();
}

TEST_F(BufferGlTest, ClientMemoryBindPointsIntoTheMemoryWithNoBufferBound)
{
    VertexFormat format;
    // One component feeds two arrays, so position and texture coordinates share offset 0 and the
    // normal follows at 12.
    format.add(TYPE_FLOAT3, BINDING_POSITION | BINDING_TEXTURE_COORDINATES);
    format.add(TYPE_FLOAT3, BINDING_NORMAL);
    VertexBuffer* buffer = VertexBuffer::create(format, 4, USAGE_CLIENT_MEMORY);
    VertexBuffer* other = VertexBuffer::create(format, 4, USAGE_STATIC);
    other->bind(~0u); // leaves a buffer object bound

    // bind() has to unbind the other buffer object first, or GL would take the memory addresses as
    // offsets into it.
    buffer->bind(~0u);
    auto* data = static_cast<const unsigned char*>(buffer->getData());
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(arrayPointer(GL_VERTEX_ARRAY_POINTER), data);
    EXPECT_EQ(arrayPointer(GL_NORMAL_ARRAY_POINTER), data + 12);
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(arrayPointer(GL_TEXTURE_COORD_ARRAY_POINTER), data);
    other->release();
    buffer->release();
}

TEST_F(BufferGlTest, ArraysWithoutEntryPointsAreSkippedAndTheOthersBound)
{
    // Mesa has no ARB_vertex_blend: the weight array must be skipped, not called through a null pointer.
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    // The weight still occupies bytes 12 to 15 though its array is skipped, so fog stays at 16 and
    // the edge flag at 20.
    format.add(makeTypeCode(SCALAR_FLOAT32, 1), BINDING_WEIGHT);
    format.add(makeTypeCode(SCALAR_FLOAT32, 1), BINDING_FOG_COORDINATE);
    format.add(makeTypeCode(SCALAR_UINT8, 1), BINDING_EDGE_FLAG);
    VertexBuffer* buffer = VertexBuffer::create(format, 4, USAGE_STATIC);
    ASSERT_NE(buffer, nullptr);
    buffer->bind(~0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(arrayPointer(GL_VERTEX_ARRAY_POINTER), offset(0));
    EXPECT_EQ(arrayPointer(GL_FOG_COORD_ARRAY_POINTER), offset(16));
    EXPECT_EQ(arrayPointer(GL_EDGE_FLAG_ARRAY_POINTER), offset(20));
    buffer->release();
}
