// The sky box and sphere built into real buffers and drawn by Mesa.

#include "ModelGlHelpers.h"

#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/SkyModel.h>

#include <cmath>

using namespace tessera;
using namespace tessera::graphics3d;
using namespace models_test;

namespace {

// Adds two helpers to the geometry fixture: one draws a sky into a fresh frame and returns the
// pixels, the other sets a material that makes frames comparable. The tests either lock the
// buffers and check the geometry, or draw with different matrices and count the pixels that
// differ.
class SkyModelGlTest : public GeometryGlFixture {
protected:
    std::vector<unsigned char> drawn(SkyModel& sky, const std::vector<float>& matrix)
    {
        beginFrame(WIDTH, HEIGHT);
        // OpenGL transforms a light's direction by the modelview matrix in force when it is set.
        // Setting it under the identity, before the sky's matrix is applied, keeps the light fixed
        // to the viewer.
        lightFromViewer();
        Pointer<ParameterBuffer> parameters = parametersFor(sky, matrix);
        sky.draw(parameters);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return readPixels();
    }

    // The shading has to vary with the direction of a wall, or two different views could come out
    // as equal frames.
    static void brighten(SkyModel& sky)
    {
        sky.getMaterial()->setAmbient(0.2f, 0.2f, 0.2f, 1.0f);
        sky.getMaterial()->setDiffuse(0.9f, 0.6f, 0.3f, 1.0f);
    }
};

TEST_F(SkyModelGlTest, BoxVerticesPointInwards)
{
    SkyModel sky(SkyModel::BOX, 1000.0f, 20);
    IndexMesh* mesh = sky.getMesh();
    EXPECT_EQ(mesh->getPrimitive(), unsigned(GL_TRIANGLES));
    VertexBuffer* buffer = mesh->getBuffer(0);
    ASSERT_NE(buffer, nullptr);
    // The box has only its 8 corners, although the resolution passed is 20. Its 6 sides of 2
    // triangles make 6 × 2 × 3 = 36 indices.
    EXPECT_EQ(buffer->getVertexCount(), 8u);
    // Nine floats: position, normal and three texture coordinates.
    EXPECT_EQ(buffer->getStride(), 36u);
    EXPECT_EQ(buffer->getUsage(), GLenum(GL_STATIC_DRAW));
    ASSERT_NE(mesh->getIndices(), nullptr);
    EXPECT_EQ(mesh->getIndices()->getCount(), 36u);
    EXPECT_EQ(mesh->getIndices()->getElementSize(), 2u);

    const auto* v = static_cast<const float*>(buffer->lock(LOCK_READ));
    ASSERT_NE(v, nullptr);
    const float r = 1.0f / std::sqrt(3.0f);
    // The corner normal points back along the diagonal to the centre, and r = 1/√3 gives it length
    // 1. The texture coordinates are the signs of the corner with z negated.
    const float first[9] = {-1000, -1000, -1000, r, r, r, -1, -1, 1};
    const float last[9] = {1000, 1000, 1000, -r, -r, -r, 1, 1, -1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(v[i], first[i]) << i;
        // The last corner has index 7 and starts at float 7 × 9 = 63.
        EXPECT_FLOAT_EQ(v[63 + i], last[i]) << i;
    }
    buffer->unlock();

    // Every triangle turns counter-clockwise seen from the centre.
    auto* indices = static_cast<const std::uint16_t*>(mesh->getIndices()->lock(LOCK_READ));
    ASSERT_NE(indices, nullptr);
    const float* p = static_cast<const float*>(buffer->lock(LOCK_READ));
    for (int t = 0; t < 12; ++t) {
        const float* a = p + 9 * indices[3 * t];
        const float* b = p + 9 * indices[3 * t + 1];
        const float* c = p + 9 * indices[3 * t + 2];
        const Vector3<float> A{a[0], a[1], a[2]}, B{b[0], b[1], b[2]}, C{c[0], c[1], c[2]};
        // The cross product points to the side from which the triangle looks counter-clockwise. On
        // the wall at x = -1000 it must point to +x, and its product with a corner there is
        // negative.
        const Vector3<float> n = (B - A).cross(C - A);
        EXPECT_LT(n.dot(A), 0.0f) << "triangle " << t; // the normal faces the viewer at the origin
    }
    buffer->unlock();
    mesh->getIndices()->unlock();
}

TEST_F(SkyModelGlTest, SphereRingsAndBands)
{
    struct Expected {
        unsigned resolution, rings;
    };
    // The number of rings is resolution / 2 + 1 in whole numbers, so 3 gives 1 + 1 = 2 and 20
    // gives 11.
    for (Expected e : {Expected{2, 2}, {3, 2}, {4, 3}, {20, 11}}) {
        SkyModel sky(SkyModel::SPHERE, 10.0f, e.resolution);
        IndexMesh* mesh = sky.getMesh();
        EXPECT_EQ(mesh->getPrimitive(), unsigned(GL_TRIANGLE_STRIP));
        VertexBuffer* buffer = mesh->getBuffer(0);
        ASSERT_NE(buffer, nullptr);
        const unsigned n = e.resolution;
        // Every ring has one vertex more than the resolution. For 20 that makes 11 × 21 = 231
        // vertices.
        EXPECT_EQ(buffer->getVertexCount(), e.rings * (n + 1)) << n;
        ASSERT_NE(mesh->getIndices(), nullptr);
        // Each band between two rings takes two indices per column and two more. For 20 that is 10
        // × (2 × 21 + 2) = 440.
        EXPECT_EQ(mesh->getIndices()->getCount(), (e.rings - 1) * (2 * (n + 1) + 2)) << n;
        EXPECT_EQ(mesh->getIndices()->getElementSize(), 4u);
        EXPECT_EQ(buffer->getStride(), 32u); // position, normal, two texture coordinates

        const auto* v = static_cast<const float*>(buffer->lock(LOCK_READ));
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v[1], -10.0f);                              // bottom pole
        EXPECT_FLOAT_EQ(v[4], 1.0f);                                // its normal points up, inwards
        // The last vertex starts at 8 × (count - 1), and the 1 added selects its y.
        EXPECT_FLOAT_EQ(v[8 * (e.rings * (n + 1) - 1) + 1], 10.0f); // top pole
        for (unsigned i = 0; i < buffer->getVertexCount(); ++i) {
            const float* q = v + 8 * i;
            EXPECT_NEAR(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]), 10.0f, 1e-4f);
            EXPECT_NEAR(q[0] * q[3] + q[1] * q[4] + q[2] * q[5], -10.0f, 1e-4f); // inward unit normal
        }
        buffer->unlock();
    }
}

TEST_F(SkyModelGlTest, EmptySkyDrawsNothing)
{
    SkyModel sky(SkyModel::EMPTY, 50.0f, 2);
    beginFrame(WIDTH, HEIGHT);
    const std::vector<unsigned char> before = readPixels();
    Pointer<ParameterBuffer> parameters = parametersFor(sky, placement(0.3f, 0.2f, 0, 0, 0));
    sky.draw(parameters);
    EXPECT_EQ(countDifferent(before, readPixels()), 0);
}

TEST_F(SkyModelGlTest, TranslationDoesNotMoveTheSky)
{
    SkyModel sky(SkyModel::BOX, 50.0f, 12);
    brighten(sky);
    const std::vector<unsigned char> still = drawn(sky, placement(0.5f, 0.3f, 0, 0, 0));
    const std::vector<unsigned char> moved = drawn(sky, placement(0.5f, 0.3f, 20.0f, -15.0f, 30.0f));
    const std::vector<unsigned char> turned = drawn(sky, placement(1.1f, -0.4f, 0, 0, 0));
    // The frames must match exactly, which holds only if draw ignores the translation in the
    // matrix and keeps the rotation.
    EXPECT_EQ(countDifferent(still, moved), 0);
    EXPECT_GT(countDifferent(still, turned), WIDTH * HEIGHT / 10); // the frames can tell views apart
    // The box surrounds the viewer: it covers the whole frame.
    beginFrame(WIDTH, HEIGHT);
    // A pixel counts as covered when it differs from the clear colour, so the count must equal the
    // whole frame.
    EXPECT_EQ(countDifferent(still, readPixels()), WIDTH * HEIGHT);

    SkyModel sphere(SkyModel::SPHERE, 50.0f, 12);
    brighten(sphere);
    // C++ does not fix which of the two draws runs first. Each one clears its own frame, so the
    // count is the same either way.
    EXPECT_EQ(countDifferent(drawn(sphere, placement(0.2f, 0.1f, 0, 0, 0)),
                             drawn(sphere, placement(0.2f, 0.1f, -30.0f, 10.0f, 5.0f))),
              0);
}

TEST_F(SkyModelGlTest, DrawingCullsBackFaces)
{
    SkyModel sky(SkyModel::BOX, 50.0f, 2);
    drawn(sky, placement(0, 0, 0, 0, 0));
    // draw leaves culling switched on. The walls stay visible because their triangles wind
    // counter-clockwise as seen from inside.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
    glDisable(GL_CULL_FACE);
}

} // namespace
