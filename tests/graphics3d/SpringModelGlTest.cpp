// The spring-model film: its buffers, normals and bounds, and drawing it.

#include "ModelGlHelpers.h"

#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/SpringModel.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tessera;
using namespace tessera::graphics3d;
using namespace models_test;

namespace {

using SpringModelGlTest = GeometryGlFixture;

const Vector3<float>& normalOf(const SpringModel& film, unsigned weight)
{
    return film.getVertices()[2 * weight + 1];
}

TEST_F(SpringModelGlTest, DemoFilmBuffers)
{
    SpringModel film(SpringModel::GRID, 50, 5.0f);
    ASSERT_NE(film.getRelaxator(), nullptr);
    EXPECT_EQ(film.getRelaxator()->weights.getCount(), 2500u);
    EXPECT_EQ(film.getRelaxator()->springs.getCount(), 9702);
    EXPECT_EQ(film.getIndices().getCount(), 14406u);
    IndexBuffer* indices = film.getMesh()->getIndices();
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->getCount(), 14406u);
    EXPECT_EQ(indices->getElementSize(), 4u);
    EXPECT_EQ(indices->getUsage(), GLenum(GL_STATIC_DRAW));
    EXPECT_EQ(film.getMesh()->getBuffer(0), nullptr); // made by the first update

    film.update();
    VertexBuffer* buffer = film.getMesh()->getBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getVertexCount(), 2500u);
    EXPECT_EQ(buffer->getStride(), 24u);
    EXPECT_EQ(buffer->getUsage(), GLenum(GL_STREAM_DRAW));
    EXPECT_EQ(buffer->getReferenceCount(), 1); // the mesh holds the only reference
    EXPECT_EQ(film.getVertices().getCount(), 5000u);

    const auto* in = static_cast<const unsigned char*>(buffer->lock(LOCK_READ));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::memcmp(in, film.getVertices().getElements(), 2500 * 24), 0);
    buffer->unlock();

    film.update();
    EXPECT_EQ(film.getMesh()->getBuffer(0), buffer); // kept while the weight count stays
}

TEST_F(SpringModelGlTest, FlatFilmNormalsAndBounds)
{
    SpringModel film(SpringModel::GRID, 50, 5.0f);
    film.update();
    for (unsigned w = 0; w < 2500; ++w)
        ASSERT_EQ(normalOf(film, w), Vector3<float>(0.0f, 0.0f, 1.0f)) << w;
    const Bounds& b = film.getBounds();
    EXPECT_EQ(b.centre, Vector3<float>(-2.5f, -2.5f, 0.0f));
    EXPECT_EQ(b.axes[0], Vector3<float>(122.5f, 0.0f, 0.0f));
    EXPECT_EQ(b.axes[1], Vector3<float>(0.0f, 122.5f, 0.0f));
    EXPECT_EQ(b.axes[2], Vector3<float>(0.0f, 0.0f, 0.0f));
}

TEST_F(SpringModelGlTest, BentFilmHasUnitNormalsAndTallerBounds)
{
    SpringModel film(SpringModel::GRID, 5, 1.0f);
    film.getRelaxator()->weights[12].position.z = 2.0f; // the centre weight lifted
    film.update();
    for (unsigned w = 0; w < 25; ++w)
        EXPECT_NEAR(normalOf(film, w).length(), 1.0f, 1e-6f) << w;
    EXPECT_EQ(normalOf(film, 12), Vector3<float>(0.0f, 0.0f, 1.0f)); // symmetric around the peak
    EXPECT_LT(normalOf(film, 7).x, 0.0f);                            // the slopes lean away from it
    EXPECT_GT(normalOf(film, 17).x, 0.0f);
    EXPECT_EQ(normalOf(film, 0), Vector3<float>(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(film.getBounds().centre.z, 1.0f);
    EXPECT_EQ(film.getBounds().axes[2], Vector3<float>(0.0f, 0.0f, 1.0f));
}

TEST_F(SpringModelGlTest, WeightsOutsideTheTrianglesKeepAZeroNormal)
{
    SpringModel film(SpringModel::GRID, 4, 1.0f);
    const unsigned one[3] = {0, 4, 1};
    film.setTriangles(one, 3);
    EXPECT_EQ(film.getMesh()->getIndices()->getCount(), 3u);
    film.update();
    EXPECT_EQ(normalOf(film, 0), Vector3<float>(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(normalOf(film, 5), Vector3<float>(0.0f, 0.0f, 0.0f));
}

// The normals are the face normals added to each corner in list order and then normalised, bit for bit,
// for a bumpy film and for a list with repeated and shuffled triangles.
TEST_F(SpringModelGlTest, NormalsAreTheFacesAddedInListOrder)
{
    SpringModel film(SpringModel::GRID, 9, 2.0f);
    auto& weights = film.getRelaxator()->weights;
    for (unsigned w = 0; w < 81; ++w)
        weights[w].position.z = std::sin(1.7f * float(w)) * 3.0f;
    const unsigned lists[2][12] = {{0, 9, 1, 1, 9, 10, 40, 49, 41, 41, 49, 50},
                                   {41, 49, 50, 0, 9, 1, 41, 49, 50, 80, 71, 79}};
    for (const unsigned* list : {static_cast<const unsigned*>(nullptr), lists[0], lists[1]}) {
        if (list)
            film.setTriangles(list, 12);
        film.update();
        const Array<unsigned>& indices = film.getIndices();
        std::vector<Vector3<float>> expected(81, Vector3<float>(0.0f, 0.0f, 0.0f));
        for (unsigned t = 0; t + 2 < indices.getCount(); t += 3) {
            const Vector3<float> a = weights[indices[t]].position;
            const Vector3<float> f = (weights[indices[t + 1]].position - a).cross(weights[indices[t + 2]].position - a);
            for (unsigned k = 0; k < 3; ++k)
                expected[indices[t + k]] += f;
        }
        for (unsigned w = 0; w < 81; ++w) {
            Vector3<float> n = expected[w];
            const float squared = n.dot(n);
            if (squared > 0.0f) {
                const float length = std::sqrt(squared);
                n = {n.x / length, n.y / length, n.z / length};
            }
            ASSERT_EQ(std::memcmp(&n, &normalOf(film, w), sizeof n), 0) << w;
        }
    }
}

// A triangle list that names weights the film does not have is skipped where it would read past the
// vertices; so is the whole list after the weight count shrinks under it.
TEST_F(SpringModelGlTest, TrianglesBeyondTheWeightsAreSkipped)
{
    SpringModel film(SpringModel::GRID, 4, 1.0f);
    const unsigned list[6] = {0, 4, 1, 1, 4, 400000};
    film.setTriangles(list, 6);
    film.update();
    EXPECT_EQ(normalOf(film, 0), Vector3<float>(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(normalOf(film, 5), Vector3<float>(0.0f, 0.0f, 0.0f));

    film.getRelaxator()->setWeightCount(3);
    film.update();
    ASSERT_NE(film.getMesh()->getBuffer(0), nullptr);
    EXPECT_EQ(film.getMesh()->getBuffer(0)->getVertexCount(), 3u); // a new buffer for the new count
    EXPECT_EQ(film.getVertices().getCount(), 6u);
}

TEST_F(SpringModelGlTest, DrawsTheFilmWhereTheMatrixPutsIt)
{
    SpringModel film(SpringModel::GRID, 10, 1.0f);
    film.getMaterial()->setAmbient(0.5f, 0.5f, 0.5f, 1.0f);
    film.getMaterial()->setDiffuse(0.8f, 0.8f, 0.8f, 1.0f);
    film.update();
    beginFrame(WIDTH, HEIGHT);
    const std::vector<unsigned char> empty = readPixels();
    lightFromViewer();
    Pointer<ParameterBuffer> near = parametersFor(film, placement(0, 0, 0, 0, -10.0f));
    film.draw(near);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> drawn = readPixels();
    // The film spans -5 .. 4 at distance 10 under a 90° view: the centre is covered, the corners are not.
    EXPECT_NE(std::memcmp(pixelAt(drawn, WIDTH / 2, HEIGHT / 2), pixelAt(empty, WIDTH / 2, HEIGHT / 2), 3), 0);
    EXPECT_EQ(std::memcmp(pixelAt(drawn, 1, 1), pixelAt(empty, 1, 1), 3), 0);
    EXPECT_EQ(std::memcmp(pixelAt(drawn, WIDTH - 2, HEIGHT - 2), pixelAt(empty, WIDTH - 2, HEIGHT - 2), 3), 0);

    beginFrame(WIDTH, HEIGHT);
    Pointer<ParameterBuffer> away = parametersFor(film, placement(0, 0, 100.0f, 0, -10.0f));
    film.draw(away);
    EXPECT_EQ(countDifferent(empty, readPixels()), 0);
}

} // namespace
