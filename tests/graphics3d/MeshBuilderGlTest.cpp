// The mesh builder packing its vertices and indices into real buffer objects.

#include "support/GeometryGlFixture.h"

#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/MeshBuilder.h>

#include <cstdint>
#include <cstring>

using namespace tessera::graphics3d;

namespace {

// Drives MeshBuilder from vertex lists to finished meshes and reads the buffer objects back
// through read locks, comparing their contents byte for byte. The tests fill the builder's public
// lists, in some cases choose attributes or a primitive, then call build() and release the mesh it
// returns. The helper derives texture coordinates from x and y by dividing by 64, which is exact
// in binary floating point for the small whole numbers used, so memcmp can stand in for a
// tolerance comparison.
MeshBuilder::Vertex vertex(float x, float y, float z)
{
    MeshBuilder::Vertex v;
    v.position = {x, y, z};
    v.normal = {0.0f, 0.0f, 1.0f};
    v.colour = {0.25f, 0.5f, 0.75f, 0.125f};
    v.texCoord[0] = x / 64.0f;
    v.texCoord[1] = y / 64.0f;
    return v;
}

} // namespace

using MeshBuilderGlTest = GeometryGlFixture;

TEST_F(MeshBuilderGlTest, VerticesArePackedTightlyInAStaticBuffer)
{
    MeshBuilder builder;
    builder.setAttributes(0xFFFF);
    builder.vertices.pushBack(vertex(1, 2, 3));
    builder.vertices.pushBack(vertex(4, 5, 6));
    VertexMesh* mesh = builder.build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getReferenceCount(), 1);
    VertexBuffer* buffer = mesh->getBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getReferenceCount(), 1); // the mesh holds the only reference
    EXPECT_NE(buffer->getBufferId(), 0u);
    EXPECT_EQ(buffer->getUsage(), GLenum(GL_STATIC_DRAW));
    // Three floats each for position, normal and colour plus two for the texture coordinate make
    // 11 floats, or 44 bytes, with no padding.
    EXPECT_EQ(buffer->getStride(), 44u);
    EXPECT_EQ(mesh->getVertexCount(), 2u);

    auto* in = static_cast<const float*>(buffer->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    // With 11 floats per vertex, in + 11 is where the second vertex starts. A wrong stride or
    // component order would shift these values and fail the comparison.
    const float second[] = {4, 5, 6, 0, 0, 1, 0.25f, 0.5f, 0.75f, 4 / 64.0f, 5 / 64.0f};
    EXPECT_EQ(std::memcmp(in + 11, second, sizeof second), 0); // the alpha never reaches the buffer
    buffer->unlock();
    mesh->release();
}

TEST_F(MeshBuilderGlTest, OnlyTheChosenAttributesAreWritten)
{
    MeshBuilder builder;
    // These flags select the normal and the texture coordinate. The position is left out, so the
    // normal moves to offset 0 and a vertex takes five floats.
    builder.setAttributes(0x1004);
    builder.vertices.pushBack(vertex(8, 16, 0));
    VertexMesh* mesh = builder.build();
    ASSERT_NE(mesh, nullptr);
    auto* in = static_cast<const float*>(mesh->getBuffer(0)->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    const float expected[] = {0, 0, 1, 8 / 64.0f, 16 / 64.0f};
    EXPECT_EQ(std::memcmp(in, expected, sizeof expected), 0);
    mesh->getBuffer(0)->unlock();
    mesh->release();
}

TEST_F(MeshBuilderGlTest, WithoutIndicesItBuildsAVertexMeshWithItsPrimitive)
{
    MeshBuilder builder;
    builder.primitive = GL_TRIANGLE_FAN;
    for (int i = 0; i < 3; ++i)
        builder.vertices.pushBack(vertex(float(i), 0, 0));
    auto* appearance = new Appearance();
    builder.appearance = appearance;
    VertexMesh* mesh = builder.build();
    ASSERT_NE(mesh, nullptr);
    // An empty index list must give a plain VertexMesh, and the cast tells the two classes apart.
    EXPECT_EQ(dynamic_cast<IndexMesh*>(mesh), nullptr);
    EXPECT_EQ(mesh->getVertexCount(), 3u);
    EXPECT_EQ(mesh->getPrimitive(), GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(mesh->getAppearance(), appearance);
    mesh->release();
    appearance->release();

    // The builder keeps its lists and builds again.
    EXPECT_EQ(builder.vertices.getCount(), 3u);
    VertexMesh* again = builder.build();
    ASSERT_NE(again, nullptr);
    again->release();
}

TEST_F(MeshBuilderGlTest, IndicesGoIntoAThirtyTwoBitIndexBuffer)
{
    MeshBuilder builder;
    for (int i = 0; i < 4; ++i)
        builder.vertices.pushBack(vertex(float(i), float(i % 2), 0));
    // Two triangles sharing the edge between vertices 1 and 2. Having entries in the index list is
    // what makes build() return an IndexMesh.
    const unsigned indices[] = {0, 1, 2, 2, 1, 3};
    for (unsigned index : indices)
        builder.indices.pushBack(index);
    VertexMesh* mesh = builder.build();
    // A dynamic_cast of null gives null, so the assertion below also covers a failed build().
    auto* indexMesh = dynamic_cast<IndexMesh*>(mesh);
    ASSERT_NE(indexMesh, nullptr);
    IndexBuffer* buffer = indexMesh->getIndices();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    EXPECT_EQ(buffer->getElementSize(), 4u);
    EXPECT_EQ(buffer->getCount(), 6u);
    EXPECT_NE(buffer->getBufferId(), 0u);
    // The source array holds 32-bit values, so the byte comparison works only because the element
    // size was checked to be 4.
    auto* in = static_cast<const std::uint32_t*>(buffer->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::memcmp(in, indices, sizeof indices), 0);
    buffer->unlock();
    mesh->release();
}
