// Mesh summary fields, class names and builder layouts that need no OpenGL.

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/TypeCode.h>

#include <gtest/gtest.h>

using namespace tessera::graphics3d;

namespace {

// Checks the state that meshes and builders hold before any drawing: initial values, class name
// chains, reference counts, the summary a mesh derives from its attached buffers, and the vertex
// layout a builder derives from its attribute flags. Buffers come from a small helper that makes
// client-memory buffers with a single three-float component, so no OpenGL context is needed. The
// caller owns what the helper returns, and a mesh adds its own reference when the buffer is
// attached.
VertexBuffer* makeBuffer(unsigned vertices, unsigned binding)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, binding);
    return VertexBuffer::create(format, vertices, USAGE_CLIENT_MEMORY);
}

} // namespace

TEST(VertexMeshTest, NewMeshesHaveTheirInitialValuesAndChains)
{
    IndexMesh mesh;
    EXPECT_STREQ(mesh.getClassName().getText(), "Object:Resource:Mesh:VertexMesh:IndexMesh");
    EXPECT_STREQ(VertexMesh().getClassName().getText(), "Object:Resource:Mesh:VertexMesh");
    // 4 is the value of GL_TRIANGLES, so a new mesh draws a triangle list until told otherwise.
    EXPECT_EQ(mesh.getPrimitive(), 4u);
    EXPECT_EQ(mesh.getAppearance(), nullptr);
    EXPECT_EQ(mesh.getIndices(), nullptr);
    EXPECT_EQ(mesh.getBufferCount(), 0u);
    EXPECT_EQ(mesh.getVertexCount(), 0u);
    EXPECT_EQ(mesh.getAvailable(), 0u);
    EXPECT_EQ(mesh.getFirst(), 0u);
    EXPECT_EQ(mesh.getLast(), 0u);
}

TEST(VertexMeshTest, SummaryFollowsTheAttachedBuffers)
{
    VertexBuffer* eight = makeBuffer(8, BINDING_POSITION);
    VertexBuffer* six = makeBuffer(6, BINDING_NORMAL);
    VertexMesh mesh;
    mesh.setBuffer(eight, 0);
    // Leaving slots 1 and 2 empty shows how the summary is formed. The buffer count is the highest
    // used slot plus one, here 4. The vertex count is the smallest among the attached buffers,
    // here 6 of 8 and 6, and empty slots don't pull it down to 0.
    mesh.setBuffer(six, 3);
    EXPECT_EQ(mesh.getVertexCount(), 6u);
    EXPECT_EQ(mesh.getBufferCount(), 4u);
    EXPECT_EQ(mesh.getAvailable(), BINDING_POSITION | BINDING_NORMAL);
    EXPECT_EQ(six->getReferenceCount(), 2);

    // Passing null detaches the buffer and drops the mesh's reference. The summary is worked out
    // afresh: the count returns to 8 and the normal binding disappears.
    mesh.setBuffer(nullptr, 3);
    EXPECT_EQ(mesh.getVertexCount(), 8u);
    EXPECT_EQ(mesh.getBufferCount(), 1u);
    EXPECT_EQ(mesh.getAvailable(), BINDING_POSITION);
    EXPECT_EQ(six->getReferenceCount(), 1);

    // Valid slots run from 0 to 15, so slot 16 is ignored and the summary stays as it was.
    mesh.setBuffer(six, 16); // there are 16 slots
    EXPECT_EQ(mesh.getBufferCount(), 1u);
    eight->release();
    six->release();
}

TEST(VertexMeshTest, MeshHoldsItsBuffersAndAppearance)
{
    auto* appearance = new Appearance();
    IndexBuffer* indices = IndexBuffer::create(2, 3, USAGE_CLIENT_MEMORY);
    VertexBuffer* buffer = makeBuffer(3, BINDING_POSITION);
    {
        // The inner scope destroys the mesh while the test still holds its own references, so the
        // counts can be seen falling from 2 back to 1.
        IndexMesh mesh;
        mesh.setAppearance(appearance);
        mesh.setIndices(indices);
        mesh.setBuffer(buffer, 0);
        EXPECT_EQ(appearance->getReferenceCount(), 2);
        EXPECT_EQ(indices->getReferenceCount(), 2);
        EXPECT_EQ(buffer->getReferenceCount(), 2);
    }
    EXPECT_EQ(appearance->getReferenceCount(), 1);
    EXPECT_EQ(indices->getReferenceCount(), 1);
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    appearance->release();
    indices->release();
    buffer->release();
}

TEST(MeshBuilderTest, ResetValues)
{
    MeshBuilder builder;
    EXPECT_STREQ(builder.getClassName().getText(), "Object:MeshBuilder");
    EXPECT_EQ(builder.primitive, 4u);
    EXPECT_EQ(builder.attributes, BINDING_POSITION);
    EXPECT_EQ(builder.format.count, 1u);
    // The default layout is the position alone: three floats, 12 bytes.
    EXPECT_EQ(builder.format.stride, 12u);
    EXPECT_FLOAT_EQ(builder.current.normal.x, 1);
    EXPECT_FLOAT_EQ(builder.current.colour.x, 1);
    EXPECT_FLOAT_EQ(builder.current.texCoord[1], 0);

    // Moves several fields away from their defaults first, so that the checks after reset() can't
    // pass merely because nothing had changed.
    builder.primitive = 5;
    builder.vertices.setSize(3);
    builder.indices.pushBack(2);
    builder.maxIndex = 2;
    builder.setAttributes(0x1005);
    builder.reset();
    EXPECT_EQ(builder.primitive, 4u);
    EXPECT_EQ(builder.vertices.getCount(), 0u);
    // A capacity of 0 means that reset() gives the storage back instead of just setting the count
    // to 0.
    EXPECT_EQ(builder.vertices.getCapacity(), 0u);
    EXPECT_EQ(builder.indices.getCapacity(), 0u);
    EXPECT_EQ(builder.maxIndex, 0u);
    EXPECT_EQ(builder.attributes, BINDING_POSITION);
}

TEST(MeshBuilderTest, GrownVerticesHaveAZeroColour)
{
    MeshBuilder builder;
    // Vertices added by growing the list don't take the builder's current colour, whose x starts
    // at 1; their colour is zero, alpha included.
    builder.vertices.setSize(2);
    EXPECT_FLOAT_EQ(builder.vertices[1].colour.x, 0);
    EXPECT_FLOAT_EQ(builder.vertices[1].colour.w, 0);
}

TEST(MeshBuilderTest, AttributesChooseTheLayout)
{
    struct Case {
        unsigned flags;
        unsigned attributes;
        unsigned stride;
        std::vector<std::pair<unsigned, unsigned>> components; // binding, offset
    };
    // Unsupported bits are dropped: 0xFFFF is reduced to 0x1015, and 0x2 alone leaves an empty
    // layout with stride 0. Components are packed in ascending order of their bits. In the first
    // case three components of 12 bytes put the last at offset 36, and its 8 bytes bring the
    // stride to 44.
    const Case cases[] = {
        {0xFFFF, 0x1015, 44, {{0x1, 0}, {0x4, 12}, {0x10, 24}, {0x1000, 36}}},
        {0x1004, 0x1004, 20, {{0x4, 0}, {0x1000, 12}}},
        {0x1005, 0x1005, 32, {{0x1, 0}, {0x4, 12}, {0x1000, 24}}},
        {0x2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        MeshBuilder builder;
        builder.setAttributes(c.flags);
        EXPECT_EQ(builder.attributes, c.attributes);
        EXPECT_EQ(builder.format.stride, c.stride);
        // A mismatch ends the test here, before the loop indexes components that the format
        // doesn't have.
        ASSERT_EQ(builder.format.count, c.components.size());
        for (unsigned i = 0; i < c.components.size(); ++i) {
            EXPECT_EQ(builder.format.components[i].binding, c.components[i].first);
            EXPECT_EQ(builder.format.components[i].offset, c.components[i].second);
        }
    }
}

TEST(MeshBuilderTest, NoVerticesBuildsNothing)
{
    MeshBuilder builder;
    // Three indices would describe a triangle, but without vertices they refer to nothing, so
    // build() returns null rather than an empty IndexMesh.
    builder.indices.pushBack(0);
    builder.indices.pushBack(1);
    builder.indices.pushBack(2);
    EXPECT_EQ(builder.build(), nullptr);
}
