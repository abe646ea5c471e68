// Meshes drawn into a real frame: which vertices and indices reach the screen.

#include "support/GeometryGlFixture.h"

#include <tessera/geometry/TriangleMesh3.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/Bounds.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/TypeCode.h>

#include <cstdint>
#include <vector>

using namespace tessera::graphics3d;

namespace {

// Vertex i is a point on pixel (i, 0).
VertexBuffer* makePointRow(unsigned n, int usage)
{
    // Two floats per vertex, so the points lie at z = 0, inside the -1 to 1 depth range of the
    // projection set up below.
    VertexFormat format;
    format.add(TYPE_FLOAT2, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, n, usage);
    std::vector<float> points;
    for (unsigned i = 0; i < n; ++i) {
        // The half puts the point on the centre of its pixel, so a point of size 1 lights exactly
        // that column and rounding at a pixel edge can't move it to a neighbour.
        points.push_back(float(i) + 0.5f);
        points.push_back(0.5f);
    }
    buffer->write(0, points.data(), n);
    return buffer;
}

// The usage decides whether the indices live in a buffer object or in client memory, so one test
// body can cover both ways of drawing. The caller releases the returned reference.
IndexBuffer* makeIndices(const std::vector<std::uint16_t>& values, int usage)
{
    IndexBuffer* buffer = IndexBuffer::create(2, unsigned(values.size()), usage);
    buffer->write(0, values.data(), unsigned(values.size()));
    return buffer;
}

} // namespace

// Turns drawing into a list of numbers: one unit equals one pixel, so a drawn vertex i lights
// column i of the bottom row. Tests compare the lit columns with the vertices or indices they
// expect to be used.
class MeshDrawGlTest : public GeometryGlFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the OpenGL calls after it need a current context.
        GeometryGlFixture::SetUp();
        glViewport(0, 0, WIDTH, HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With a viewport of the same size, this projection maps x = 6.5 to the centre of column
        // 6.
        glOrtho(0, WIDTH, 0, HEIGHT, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Depth testing, lighting and texturing could each hide or recolour a point. Without them
        // the white colour set below reaches the frame unchanged.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glPointSize(1);
        glColor3f(1, 1, 1);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Fixed-function drawing takes positions from an array only while this client state is
        // enabled.
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    void TearDown() override { glDisableClientState(GL_VERTEX_ARRAY); }

    // The lit pixels of the bottom row.
    static std::vector<int> litColumns()
    {
        // Waits for the submitted draws to complete before the pixels are read.
        glFinish();
        std::vector<unsigned char> pixels = readPixels();
        std::vector<int> lit;
        for (int x = 0; x < WIDTH; ++x)
            if (pixelAt(pixels, x, 0)[0] > 128)
                lit.push_back(x);
        return lit;
    }
    // Half open like a mesh range, so columns(6, 12) lists 6 to 11.
    static std::vector<int> columns(int from, int to)
    {
        std::vector<int> result;
        for (int x = from; x < to; ++x)
            result.push_back(x);
        return result;
    }
};

TEST_F(MeshDrawGlTest, VertexMeshDrawsItsRangeOrEverything)
{
    struct Case {
        unsigned first, last;
        std::vector<int> expected;
    };
    // A range of 0 to 0 stands for the whole mesh, not for nothing. A range that starts beyond the
    // 36 vertices, or whose end lies before its start, draws nothing and must not raise an OpenGL
    // error.
    const Case cases[] = {
        {0, 0, columns(0, 36)},
        {6, 12, columns(6, 12)},
        {30, 100, columns(30, 36)}, // a range past the vertices is cut to them
        {40, 50, {}},
        {12, 6, {}},
    };
    for (int usage : {USAGE_STATIC, USAGE_CLIENT_MEMORY}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "usage " << usage << ", range " << c.first << "/" << c.last);
            // Clears the points of the previous case, which would otherwise still count as lit.
            glClear(GL_COLOR_BUFFER_BIT);
            VertexBuffer* buffer = makePointRow(36, usage);
            VertexMesh mesh;
            mesh.setBuffer(buffer, 0);
            buffer->release();
            mesh.setPrimitive(GL_POINTS);
            mesh.setRange(c.first, c.last);
            mesh.draw();
            EXPECT_EQ(litColumns(), c.expected);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(MeshDrawGlTest, IndexMeshDrawsItsIndexRangeOrAllIndices)
{
    struct Case {
        unsigned first, last;
        std::vector<int> expected;
    };
    // Indices 0, 2, 4, ..., 18.
    const Case cases[] = {
        {0, 0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {2, 5, {4, 6, 8}},
        {7, 1000, {14, 16, 18}},
    };
    // The values differ from their places in the list, which shows that the range counts places: 2
    // to 5 selects the third to fifth entries, with values 4, 6 and 8. A range of 7 to 1000 is cut
    // to the ten entries and leaves 14, 16 and 18.
    std::vector<std::uint16_t> even;
    for (std::uint16_t i = 0; i < 10; ++i)
        even.push_back(std::uint16_t(2 * i));
    for (int usage : {USAGE_STATIC, USAGE_CLIENT_MEMORY}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "usage " << usage << ", range " << c.first << "/" << c.last);
            glClear(GL_COLOR_BUFFER_BIT);
            VertexBuffer* buffer = makePointRow(20, usage);
            IndexBuffer* indices = makeIndices(even, usage);
            IndexMesh mesh;
            mesh.setBuffer(buffer, 0);
            mesh.setIndices(indices);
            buffer->release();
            indices->release();
            mesh.setPrimitive(GL_POINTS);
            mesh.setRange(c.first, c.last);
            mesh.draw();
            EXPECT_EQ(litColumns(), c.expected);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

            Context* context = Context::current();
            EXPECT_EQ(context->indexType, GLenum(GL_UNSIGNED_SHORT));
            EXPECT_EQ(context->indexSize, 2);
            // For a buffer object the recorded pointer is an offset into it, hence null; for
            // client memory it is the data's address. It marks the start of the indices even when
            // a range begins later. Reading indices here is valid after its release because the
            // mesh still holds it.
            EXPECT_EQ(context->indexPointer, usage == USAGE_CLIENT_MEMORY ? indices->getData() : nullptr);
        }
    }
}

TEST_F(MeshDrawGlTest, IndexMeshWithoutIndicesDrawsNothing)
{
    VertexBuffer* buffer = makePointRow(20, USAGE_STATIC);
    IndexMesh mesh;
    mesh.setBuffer(buffer, 0);
    buffer->release();
    mesh.setPrimitive(GL_POINTS);
    mesh.draw();
    // The vertices are not drawn in sequence as a fallback when the index buffer is absent.
    EXPECT_TRUE(litColumns().empty());
}

TEST_F(MeshDrawGlTest, BufferObjectsConvertThroughAReadMapping)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    VertexBuffer* buffer = VertexBuffer::create(format, 2, USAGE_STATIC);
    const float corners[] = {-1, -1, -1, 1, 2, 3};
    buffer->write(0, corners, 2);
    // Both triangles repeat a vertex, yet all six indices survive the conversion. Skipping such
    // triangles applies to strips, not to triangle lists.
    IndexBuffer* indices = makeIndices({0, 1, 1, 0, 1, 0}, USAGE_STATIC);
    IndexMesh mesh;
    mesh.setBuffer(buffer, 0);
    mesh.setIndices(indices);
    buffer->release();
    indices->release();

    Bounds bounds;
    ASSERT_TRUE(mesh.computeBounds(bounds));
    EXPECT_FLOAT_EQ(bounds.centre.y, 0.5f);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[2], 4);

    tessera::geometry::TriangleMesh3<float>* triangles = mesh.toTriangleMesh();
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->vertices.getCount(), 2u);
    EXPECT_FLOAT_EQ(triangles->vertices[1][2], 3.0f);
    ASSERT_EQ(triangles->indices.getCount(), 6u);
    EXPECT_EQ(triangles->indices[3], 0u);
    triangles->release();
    // The bounds and the conversion each lock for themselves, so neither buffer may stay locked
    // once both calls are done.
    EXPECT_FALSE(mesh.getBuffer(0)->isLocked());
    EXPECT_FALSE(mesh.getIndices()->isLocked());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A buffer its owner holds locked cannot be mapped again: the conversions give up.
    ASSERT_NE(mesh.getBuffer(0)->lock(LOCK_READ), nullptr);
    EXPECT_EQ(mesh.toTriangleMesh(), nullptr);
    EXPECT_FALSE(mesh.computeBounds(bounds));
    // A conversion that failed to get the lock must not unlock either, since that would end the
    // owner's mapping while it is still in use.
    EXPECT_TRUE(mesh.getBuffer(0)->isLocked());
    mesh.getBuffer(0)->unlock();
}
