// Conversions to triangle lists and bounds, on buffers in client memory (no OpenGL needed).

#include <tessera/geometry/TriangleMesh3.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/Bounds.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/TypeCode.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace tessera::graphics3d;
using Triangles = std::vector<std::array<unsigned, 3>>;
using TriangleMesh = tessera::geometry::TriangleMesh3<float>;

namespace {

// A client-memory buffer of n float positions (x = i, y = 2i, z = 3i) behind a normal, stride 24.
VertexBuffer* makePositions(unsigned n)
{
    // The normal goes first so that the position sits at byte offset 12. Code that ignored the
    // component offset would read the zeros of the normal instead.
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_NORMAL);
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, n, USAGE_CLIENT_MEMORY);
    auto* data = static_cast<float*>(buffer->lock(LOCK_REPLACE));
    for (unsigned i = 0; i < n; ++i) {
        // Six floats per vertex match the stride of 24 bytes. Vertex 2 starts at float 12 and its
        // position at float 15. With n equal to 0 the loop never touches the pointer.
        float* v = data + 6 * i;
        v[0] = v[1] = v[2] = 0.0f;
        v[3] = float(i);
        v[4] = float(2 * i);
        v[5] = float(3 * i);
    }
    buffer->unlock();
    return buffer;
}

// The element size of 2 must match uint16_t, because write() receives untyped data and a count of
// elements rather than bytes. The caller owns the returned reference.
IndexBuffer* makeIndices(const std::vector<std::uint16_t>& values)
{
    IndexBuffer* buffer = IndexBuffer::create(2, unsigned(values.size()), USAGE_CLIENT_MEMORY);
    buffer->write(0, values.data(), unsigned(values.size()));
    return buffer;
}

// Groups the flat index list in threes so that cases can be compared as whole triangles. Testing i
// + 2 against the count, instead of i against count - 2, avoids unsigned wraparound on an empty
// list, and one or two leftover indices are ignored.
Triangles trianglesOf(const TriangleMesh& mesh)
{
    Triangles result;
    for (unsigned i = 0; i + 2 < mesh.indices.getCount(); i += 3)
        result.push_back({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    return result;
}

// Copies the triangles out before releasing the converted mesh. A null result is recorded as a
// failure even where the expected list is empty, so "no triangles" and "no conversion" stay
// distinct.
Triangles convert(VertexMesh& mesh)
{
    TriangleMesh* triangles = mesh.toTriangleMesh();
    EXPECT_NE(triangles, nullptr);
    if (!triangles)
        return {};
    Triangles result = trianglesOf(*triangles);
    triangles->release();
    return result;
}

// Owns a mesh over makePositions(n). The mesh takes its own reference in setBuffer, so the
// creation reference is released at once and the buffer lives exactly as long as the mesh needs
// it.
struct VertexMeshFixture {
    explicit VertexMeshFixture(unsigned n, unsigned primitive)
    {
        VertexBuffer* buffer = makePositions(n);
        mesh.setBuffer(buffer, 0);
        buffer->release();
        mesh.setPrimitive(primitive);
    }
    VertexMesh mesh;
};

// The indexed counterpart: both the vertex buffer and the 16-bit index buffer are handed over to
// the mesh in the same way, leaving the mesh as their sole holder.
struct IndexMeshFixture {
    IndexMeshFixture(unsigned n, unsigned primitive, const std::vector<std::uint16_t>& values)
    {
        VertexBuffer* buffer = makePositions(n);
        mesh.setBuffer(buffer, 0);
        buffer->release();
        IndexBuffer* indices = makeIndices(values);
        mesh.setIndices(indices);
        indices->release();
        mesh.setPrimitive(primitive);
    }
    IndexMesh mesh;
};

} // namespace

TEST(MeshConversionTest, SequentialPrimitivesBecomeTriangleLists)
{
    struct Case {
        unsigned primitive;
        unsigned vertices;
        Triangles expected;
    };
    // Seven vertices in a triangle list give two triangles, and vertex 6 is dropped. In a strip,
    // triangle i uses vertices i, i + 1 and i + 2, and odd ones swap the first two to keep the
    // winding: triangle 1 is {2, 1, 3}, not {1, 2, 3}. A fan keeps vertex 0 in each triangle. Too
    // few vertices, or a primitive that isn't made of triangles, give an empty list rather than
    // null.
    const Case cases[] = {
        {Mesh::PRIMITIVE_TRIANGLES, 7, {{0, 1, 2}, {3, 4, 5}}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {Mesh::PRIMITIVE_TRIANGLE_FAN, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, 2, {}},
        {Mesh::PRIMITIVE_TRIANGLE_FAN, 1, {}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, 0, {}},
        {0x0001 /* GL_LINES */, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "primitive " << c.primitive << ", " << c.vertices << " vertices");
        VertexMeshFixture fixture(c.vertices, c.primitive);
        EXPECT_EQ(convert(fixture.mesh), c.expected);
    }
}

TEST(MeshConversionTest, PositionsAreCopiedFromTheirComponent)
{
    // Vertex 3 is at (3, 6, 9), so three different nonzero values show that both the stride and
    // the position offset were applied.
    VertexMeshFixture fixture(4, Mesh::PRIMITIVE_TRIANGLES);
    TriangleMesh* triangles = fixture.mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->getReferenceCount(), 1);
    ASSERT_EQ(triangles->vertices.getCount(), 4u);
    EXPECT_FLOAT_EQ(triangles->vertices[3][0], 3.0f);
    EXPECT_FLOAT_EQ(triangles->vertices[3][1], 6.0f);
    EXPECT_FLOAT_EQ(triangles->vertices[3][2], 9.0f);
    triangles->release();
}

TEST(MeshConversionTest, RangeSelectsVerticesAndIndicesStartAtTheFirstOfThem)
{
    VertexMeshFixture fixture(12, Mesh::PRIMITIVE_TRIANGLE_STRIP);
    // The range is half open: 6 to 10 selects vertices 6, 7, 8 and 9. Only those four are copied,
    // so the strip's indices restart at 0, and output vertex 0 is source vertex 6.
    fixture.mesh.setRange(6, 10);
    TriangleMesh* triangles = fixture.mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    ASSERT_EQ(triangles->vertices.getCount(), 4u);
    EXPECT_FLOAT_EQ(triangles->vertices[0][0], 6.0f);
    EXPECT_EQ(trianglesOf(*triangles), (Triangles{{0, 1, 2}, {2, 1, 3}}));
    triangles->release();
}

TEST(MeshConversionTest, RangePastTheBufferIsCutToTheBuffer)
{
    VertexMeshFixture fixture(5, Mesh::PRIMITIVE_TRIANGLE_FAN);
    // Starting at 2 in a buffer of five leaves vertices 2, 3 and 4, enough for one fan triangle
    // once the end is cut from 1000 to 5.
    fixture.mesh.setRange(2, 1000);
    TriangleMesh* triangles = fixture.mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->vertices.getCount(), 3u);
    EXPECT_EQ(trianglesOf(*triangles), (Triangles{{0, 1, 2}}));
    triangles->release();
}

TEST(MeshConversionTest, IndexedPrimitivesFollowTheirIndices)
{
    struct Case {
        unsigned primitive;
        std::vector<std::uint16_t> indices;
        Triangles expected;
    };
    // For the joined strip {0, 1, 2, 2, 3, 4}, the windows at 1 and 2 hold the index 2 twice and
    // are dropped. They still count towards the parity: the window at 3 is odd, so {2, 3, 4} comes
    // out as {3, 2, 4}. The first case has eight indices, so its trailing pair of sevens forms no
    // triangle.
    const Case cases[] = {
        {Mesh::PRIMITIVE_TRIANGLES, {5, 4, 3, 2, 1, 0, 7, 7}, {{5, 4, 3}, {2, 1, 0}}},
        // The repeated 2 joins two strips; the triangles that contain it twice are skipped.
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, {0, 1, 2, 2, 3, 4}, {{0, 1, 2}, {3, 2, 4}}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, {0, 1, 2, 3, 4}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
        {Mesh::PRIMITIVE_TRIANGLE_FAN, {7, 1, 2, 3}, {{7, 1, 2}, {7, 2, 3}}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, {0, 1}, {}},
        {Mesh::PRIMITIVE_TRIANGLE_FAN, {3}, {}},
        {Mesh::PRIMITIVE_TRIANGLE_STRIP, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "primitive " << c.primitive << ", " << c.indices.size() << " indices");
        IndexMeshFixture fixture(8, c.primitive, c.indices);
        TriangleMesh* triangles = fixture.mesh.toTriangleMesh();
        ASSERT_NE(triangles, nullptr);
        // All vertices are converted whatever the indices use.
        EXPECT_EQ(triangles->vertices.getCount(), 8u);
        EXPECT_EQ(trianglesOf(*triangles), c.expected);
        triangles->release();
    }
}

TEST(MeshConversionTest, IndexRangeSelectsIndicesNotVertices)
{
    IndexMeshFixture fixture(8, Mesh::PRIMITIVE_TRIANGLES, {0, 1, 2, 3, 4, 5, 6, 7, 0});
    // Range 3 to 9 picks the last six of nine indices. Since the eight vertices are all kept, the
    // index values stay as they are and are not rebased, unlike with a range on a VertexMesh.
    fixture.mesh.setRange(3, 9);
    TriangleMesh* triangles = fixture.mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->vertices.getCount(), 8u);
    EXPECT_EQ(trianglesOf(*triangles), (Triangles{{3, 4, 5}, {6, 7, 0}}));
    triangles->release();
}

TEST(MeshConversionTest, IndicesOfEverySizeAreRead)
{
    for (unsigned size : {1u, 2u, 4u}) {
        SCOPED_TRACE(size);
        IndexMesh mesh;
        // 300 vertices keep index 299 valid for the two wider sizes. It doesn't fit in one byte,
        // so reading an index at the wrong width shows up in the result.
        VertexBuffer* buffer = makePositions(300);
        mesh.setBuffer(buffer, 0);
        buffer->release();
        IndexBuffer* indices = IndexBuffer::create(size, 3, USAGE_CLIENT_MEMORY);
        ASSERT_NE(indices, nullptr);
        const std::uint32_t wide[] = {0, 255, 299};
        const std::uint16_t half[] = {0, 255, 299};
        // The byte case uses 43, the low byte of 299 (299 - 256), while 255 checks that a byte
        // with its top bit set is read as unsigned.
        const std::uint8_t narrow[] = {0, 255, 43};
        indices->write(0,
                       size == 4   ? static_cast<const void*>(wide)
                       : size == 2 ? static_cast<const void*>(half)
                                   : narrow,
                       3);
        mesh.setIndices(indices);
        indices->release();
        Triangles expected = {{0, 255, size == 1 ? 43u : 299u}};
        EXPECT_EQ(convert(mesh), expected);
    }
}

TEST(MeshConversionTest, NothingToConvertGivesNull)
{
    // An IndexMesh that has positions but no index buffer isn't treated as a sequential mesh: the
    // conversion returns null.
    IndexMesh withoutIndices;
    VertexBuffer* positions = makePositions(3);
    withoutIndices.setBuffer(positions, 0);
    positions->release();
    EXPECT_EQ(withoutIndices.toTriangleMesh(), nullptr);

    // A buffer without a position component.
    VertexFormat normalsOnly;
    normalsOnly.add(TYPE_FLOAT3, BINDING_NORMAL);
    VertexBuffer* normals = VertexBuffer::create(normalsOnly, 3, USAGE_CLIENT_MEMORY);
    VertexMesh mesh;
    mesh.setBuffer(normals, 0);
    normals->release();
    EXPECT_EQ(mesh.toTriangleMesh(), nullptr);
    Bounds bounds;
    EXPECT_FALSE(mesh.computeBounds(bounds));

    // With no buffer attached there is no position component to find, so the outcome is the same
    // null.
    VertexMesh empty;
    EXPECT_EQ(empty.toTriangleMesh(), nullptr);
}

TEST(MeshConversionTest, ScalarsOfEveryTypeConvertToFloats)
{
    struct Case {
        int typeCode;
        std::vector<unsigned char> bytes; // one vertex
        float x, y, z;
    };
    const double d[3] = {1.25, -2.5, 1e10};
    // The doubles and shorts are copied as raw bytes, so the case data has the byte order and
    // representation of the machine running the test.
    std::vector<unsigned char> doubles(reinterpret_cast<const unsigned char*>(d),
                                       reinterpret_cast<const unsigned char*>(d) + sizeof d);
    const std::int16_t s[2] = {-300, 7};
    std::vector<unsigned char> shorts(reinterpret_cast<const unsigned char*>(s),
                                      reinterpret_cast<const unsigned char*>(s) + sizeof s);
    // The same three bytes appear as signed and unsigned: 0xFF becomes -1 or 255, and 0x80 becomes
    // -128 or 128. Values are converted as they are, without being scaled to the range 0 to 1.
    const Case cases[] = {
        {makeTypeCode(SCALAR_INT8, 3), {0xFF, 0x80, 0x7F}, -1, -128, 127},
        {makeTypeCode(SCALAR_UINT8, 3), {0xFF, 0x80, 0x7F}, 255, 128, 127},
        {makeTypeCode(SCALAR_INT16, 2), shorts, -300, 7, 0}, // a missing z is 0
        {makeTypeCode(SCALAR_FLOAT64, 3), doubles, 1.25f, -2.5f, 1e10f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeCode);
        VertexFormat format;
        format.add(c.typeCode, BINDING_POSITION);
        VertexBuffer* buffer = VertexBuffer::create(format, 1, USAGE_CLIENT_MEMORY);
        // write() copies one whole vertex, so the stride must equal the length of the byte vector;
        // otherwise it would read past the end or leave part of the vertex unset.
        ASSERT_EQ(buffer->getStride(), c.bytes.size());
        buffer->write(0, c.bytes.data(), 1);
        VertexMesh mesh;
        mesh.setBuffer(buffer, 0);
        buffer->release();
        TriangleMesh* triangles = mesh.toTriangleMesh();
        ASSERT_NE(triangles, nullptr);
        ASSERT_EQ(triangles->vertices.getCount(), 1u);
        EXPECT_FLOAT_EQ(triangles->vertices[0][0], c.x);
        EXPECT_FLOAT_EQ(triangles->vertices[0][1], c.y);
        EXPECT_FLOAT_EQ(triangles->vertices[0][2], c.z);
        triangles->release();
    }
}

TEST(MeshConversionTest, UnknownScalarTypeGivesAnEmptyVertexArray)
{
    VertexFormat format;
    format.add(0xC0323, BINDING_POSITION); // scalar type 0x23 is not in the table
    VertexBuffer* buffer = VertexBuffer::create(format, 3, USAGE_CLIENT_MEMORY);
    VertexMesh mesh;
    mesh.setBuffer(buffer, 0);
    buffer->release();
    // Here the position component exists but its scalar type can't be converted. The result is
    // then a mesh with no vertices, not the null given when the component is absent.
    TriangleMesh* triangles = mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->vertices.getCount(), 0u);
    triangles->release();
}

TEST(MeshBoundsTest, BoxAroundTwoCorners)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 2, USAGE_CLIENT_MEMORY);
    // The box runs from (-1, -1, -1) to (1, 2, 3). Its centre is (0, 0.5, 1) and its half extents
    // are 1, 1.5 and 2, which appear on the diagonal of the axes; their squares are 1, 2.25 and 4.
    const float corners[] = {-1, -1, -1, 1, 2, 3};
    buffer->write(0, corners, 2);
    // Both mesh classes must give the same box, and the IndexMesh does so without an index buffer.
    // The creation reference is kept until after the loop because each pass destroys its mesh,
    // which drops that mesh's own reference.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        IndexMesh indexMesh;
        VertexMesh vertexMesh;
        // The conditional binds to one of the two objects as a VertexMesh reference, so no mesh is
        // copied and the overridden behaviour of IndexMesh stays reachable.
        VertexMesh& mesh = indexed ? indexMesh : vertexMesh;
        mesh.setBuffer(buffer, 0);
        Bounds bounds;
        ASSERT_TRUE(mesh.computeBounds(bounds));
        EXPECT_FLOAT_EQ(bounds.centre.x, 0);
        EXPECT_FLOAT_EQ(bounds.centre.y, 0.5f);
        EXPECT_FLOAT_EQ(bounds.centre.z, 1);
        EXPECT_FLOAT_EQ(bounds.axes[0].x, 1);
        EXPECT_FLOAT_EQ(bounds.axes[1].y, 1.5f);
        EXPECT_FLOAT_EQ(bounds.axes[2].z, 2);
        EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[0], 1);
        EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[1], 2.25f);
        EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[2], 4);
        // computeBounds() has to lock the buffer to read it, and must have unlocked it again by
        // the time it returns.
        EXPECT_FALSE(mesh.getBuffer(0)->isLocked());
    }
    buffer->release();
}

TEST(MeshBoundsTest, VertexMeshScansOnlyItsRange)
{
    VertexMeshFixture fixture(10, Mesh::PRIMITIVE_TRIANGLES); // vertex i at (i, 2i, 3i)
    // Vertices 4, 5 and 6 are scanned. Their x runs from 4 to 6, giving centre 5 and half extent
    // 1, and their z from 12 to 18, giving half extent 3.
    fixture.mesh.setRange(4, 7);
    Bounds bounds;
    ASSERT_TRUE(fixture.mesh.computeBounds(bounds));
    EXPECT_FLOAT_EQ(bounds.centre.x, 5);
    EXPECT_FLOAT_EQ(bounds.axes[0].x, 1);
    EXPECT_FLOAT_EQ(bounds.axes[2].z, 3);
}

TEST(MeshBoundsTest, UnlistedPositionCodesAndEmptyBuffersGiveFalse)
{
    // Bounds accept fewer position types than triangle conversion does: three unsigned bytes
    // convert to floats in toTriangleMesh() but are refused here.
    const int codes[] = {TYPE_FLOAT2, makeTypeCode(SCALAR_UINT8, 3), makeTypeCode(SCALAR_INT16, 3)};
    for (int code : codes) {
        SCOPED_TRACE(code);
        VertexFormat format;
        format.add(code, BINDING_POSITION);
        VertexBuffer* buffer = VertexBuffer::create(format, 2, USAGE_CLIENT_MEMORY);
        VertexMesh mesh;
        mesh.setBuffer(buffer, 0);
        buffer->release();
        Bounds bounds;
        EXPECT_FALSE(mesh.computeBounds(bounds));
        // The refusal must not leave the buffer locked, or later users could not lock it.
        EXPECT_FALSE(mesh.getBuffer(0)->isLocked());
    }

    // No vertex to start the box from.
    VertexMeshFixture empty(0, Mesh::PRIMITIVE_TRIANGLES);
    Bounds bounds;
    EXPECT_FALSE(empty.mesh.computeBounds(bounds));
}

TEST(MeshBoundsTest, SignedBytePositionsKeepTheirSign)
{
    VertexFormat format;
    format.add(0x40401, BINDING_POSITION); // four signed bytes: drawn as GL_BYTE
    VertexBuffer* buffer = VertexBuffer::create(format, 2, USAGE_CLIENT_MEMORY);
    // The fourth byte is 1 in both vertices and plays no part in the box. Read as unsigned, the z
    // values -3 and 3 would become 253 and 3, moving the centre to 128 and the half extent to 125.
    const std::int8_t corners[] = {-1, -2, -3, 1, 1, 2, 3, 1};
    buffer->write(0, corners, 2);
    VertexMesh mesh;
    mesh.setBuffer(buffer, 0);
    buffer->release();
    Bounds bounds;
    ASSERT_TRUE(mesh.computeBounds(bounds));
    EXPECT_FLOAT_EQ(bounds.centre.x, 0);
    EXPECT_FLOAT_EQ(bounds.centre.z, 0);
    EXPECT_FLOAT_EQ(bounds.axes[2].z, 3);
}
