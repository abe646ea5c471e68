#include "MemoryInputStream.h"
#include "TestFiles.h"

#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics/TranslatorJPG.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;
using tessera::test::MemoryInputStream;

namespace {

constexpr int FACE_SIZE = 128;

Pointer<Image> readWith(io::Translator<Image>& translator, const std::string& path)
{
    MemoryInputStream stream(test::readBytes(path));
    return Pointer<Image>::adopt(translator.read(&stream, -1));
}

struct Direction {
    double x, y, z;
};

// The face and texel a direction samples, by the cube-map selection rule of OpenGL (major axis, then the
// face's own s and t axes); rows grow with t.
std::array<int, 3> lookup(Direction d)
{
    const double ax = std::abs(d.x), ay = std::abs(d.y), az = std::abs(d.z);
    int face;
    double s, t, major;
    if (ax >= ay && ax >= az) {
        face = d.x > 0 ? 0 : 1;
        s = d.x > 0 ? -d.z : d.z;
        t = -d.y;
        major = ax;
    } else if (ay >= az) {
        face = d.y > 0 ? 2 : 3;
        s = d.x;
        t = d.y > 0 ? d.z : -d.z;
        major = ay;
    } else {
        face = d.z > 0 ? 4 : 5;
        s = d.z > 0 ? d.x : -d.x;
        t = -d.y;
        major = az;
    }
    auto texel = [](double c) { return std::clamp(int((c + 1) / 2 * FACE_SIZE), 0, FACE_SIZE - 1); };
    return {face, texel(s / major), texel(t / major)};
}

Direction direction(int face, double a, double b)
{
    switch (face) {
    case 0:
        return {1, -b, -a};
    case 1:
        return {-1, -b, a};
    case 2:
        return {a, 1, b};
    case 3:
        return {a, -1, -b};
    case 4:
        return {a, -b, 1};
    default:
        return {-a, -b, -1};
    }
}

int difference(const unsigned char* p, const unsigned char* q)
{
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
}

} // namespace

// The sky as the demo reads it: a cube map of six BGRA8 faces whose edges meet the neighbouring faces
// as smoothly as neighbouring texels inside a face.
TEST(DemoImagesTest, SkyIsASeamlessCubeMap)
{
    test::TempFolder folder;
    ASSERT_TRUE(
        test::run(std::string(TESSERA_SKY_GENERATOR) + " " + folder.path("sky.dds") + " " + std::to_string(FACE_SIZE)));
    TranslatorDDS translator;
    Pointer<Image> chain = readWith(translator, folder.path("sky.dds"));
    std::vector<Image*> faces;
    for (Image* image = chain; image; image = image->getNext())
        faces.push_back(image);
    ASSERT_EQ(faces.size(), 6u);
    std::vector<const unsigned char*> pixels;
    for (Image* face : faces) {
        EXPECT_EQ(face->getFormat(), BGRA8);
        EXPECT_EQ(face->getWidth(), FACE_SIZE);
        EXPECT_EQ(face->getHeight(), FACE_SIZE);
        pixels.push_back(face->lock());
    }
    auto texel = [&](int face, int column, int row) { return pixels[face] + (row * FACE_SIZE + column) * 4; };

    long interior = 0, interiorCount = 0, seam = 0, seamCount = 0;
    const double step = 2.0 / FACE_SIZE;
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < FACE_SIZE; ++i) {
            const double along = (i + 0.5) * step - 1;
            // The four edges of the face and the texel one step beyond each, on the neighbouring face.
            const std::array<std::array<double, 2>, 4> beyond = {
                {{-1 - step / 2, along}, {1 + step / 2, along}, {along, -1 - step / 2}, {along, 1 + step / 2}}};
            const std::array<std::array<int, 2>, 4> edge = {{{0, i}, {FACE_SIZE - 1, i}, {i, 0}, {i, FACE_SIZE - 1}}};
            for (int e = 0; e < 4; ++e) {
                const auto other = lookup(direction(face, beyond[e][0], beyond[e][1]));
                ASSERT_NE(other[0], face);
                seam += difference(texel(face, edge[e][0], edge[e][1]), texel(other[0], other[1], other[2]));
                ++seamCount;
            }
            if (i + 1 < FACE_SIZE)
                for (int j = 0; j < FACE_SIZE; j += 8) {
                    interior += difference(texel(face, i, j), texel(face, i + 1, j));
                    interior += difference(texel(face, j, i), texel(face, j, i + 1));
                    interiorCount += 2;
                }
        }
    }
    const double seamMean = double(seam) / seamCount, interiorMean = double(interior) / interiorCount;
    // A face mirrored or turned by mistake doubles the seam differences.
    EXPECT_LT(seamMean, interiorMean) << "seams " << seamMean << ", inside faces " << interiorMean;

    // Sky above, ground below: the zenith is blue, the nadir is not.
    const unsigned char* zenith = texel(2, FACE_SIZE / 2, FACE_SIZE / 2);
    const unsigned char* nadir = texel(3, FACE_SIZE / 2, FACE_SIZE / 2);
    EXPECT_GT(zenith[0], zenith[2] + 30) << "blue over red at the zenith";
    EXPECT_LT(nadir[0], nadir[1]) << "less blue than green at the nadir";
}

// The film's texture: an RGB JPEG in which most pixels carry a strong interference colour.
TEST(DemoImagesTest, FilmTextureIsColourful)
{
    test::TempFolder folder;
    ASSERT_TRUE(test::run(std::string(TESSERA_FILM_GENERATOR) + " " + folder.path("film.jpg") + " 128"));
    TranslatorJPG translator;
    Pointer<Image> image = readWith(translator, folder.path("film.jpg"));
    ASSERT_EQ(image->getWidth(), 128);
    ASSERT_EQ(image->getHeight(), 128);
    const unsigned char* pixels = image->lock();
    int colourful = 0;
    std::array<int, 3> dominant = {0, 0, 0};
    for (int i = 0; i < 128 * 128; ++i) {
        const unsigned char* p = pixels + i * 3;
        const auto [low, high] = std::minmax({p[0], p[1], p[2]});
        if (high - low > 60)
            ++colourful;
        ++dominant[std::max_element(p, p + 3) - p];
    }
    EXPECT_GT(colourful, 128 * 128 / 2);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(dominant[channel], 128 * 128 / 10) << "channel " << channel << " dominates somewhere";
}
