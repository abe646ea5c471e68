/*
 * Follows alpha from PNG bytes through the decoder and Texture2D::create into GL, then reads the
 * texture back to compare. The first test builds small files in memory and expects the texture's
 * bytes to equal the decoded image's. The second loads a file whose size changes on the way and
 * checks only the alpha of its outer columns.
 */
#include "graphics/PngFiles.h"
#include "graphics/TestFiles.h"
#include "support/RenderGlFixture.h"

#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

#include "graphics/MemoryInputStream.h"

#include <cstring>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;
using namespace tessera::graphics3d;
using tessera::test::Bytes;

using PngTextureTest = RenderGlFixture;

namespace {

Pointer<Image> readPng(const Bytes& png)
{
    test::MemoryInputStream stream(png);
    TranslatorPNG translator;
    return Pointer<Image>::adopt(translator.read(&stream, -1));
}

Bytes pixelsOf(Image* image)
{
    const unsigned char* pixels = image->lock();
    // Copies whole rows, any padding included. The comparison with readBack holds because the
    // small images have none: four RGBA8 pixels or two RGBA16 pixels both fill 16 bytes.
    Bytes bytes(pixels, pixels + std::size_t(image->getRowBytes()) * image->getHeight());
    image->unlock();
    return bytes;
}

// Level 0 of the bound 2-D texture as RGBA, of 8 or 16 bits a sample.
Bytes readBack(int width, int height, GLenum type)
{
    // Four samples a pixel, of one or two bytes: 2 x 2 at 16 bits needs 32 bytes.
    Bytes back(std::size_t(width) * height * 4 * (type == GL_UNSIGNED_SHORT ? 2 : 1));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, type, back.data());
    return back;
}

} // namespace

// The alpha a PNG file carries, as an alpha channel or as tRNS, reaches the texture unchanged.
TEST_F(PngTextureTest, AlphaOfThePngReachesTheTexture)
{
    test::PngBuilder rgba;
    rgba.width = 4;
    rgba.height = 2;
    rgba.type = 6;
    // Each row begins with its filter byte, 0 for none. The alphas of the first row are 0, 64, 128
    // and 255.
    rgba.rows = {0, 255, 0, 0, 0, 0, 255, 0, 64, 0, 0,  255, 128, 9,  9,  9,  255,
                 0, 1,   2, 3, 4, 5, 6,   7, 8,  9, 10, 11,  12,  13, 14, 15, 16};
    test::PngBuilder palette;
    palette.width = 4;
    palette.height = 2;
    palette.type = 3;
    // tRNS covers two of the three colours, and PNG makes the rest opaque: the first row's indices
    // 0, 1, 2, 1 get alpha 0, 100, 255, 100.
    palette.chunks = {{"PLTE", {200, 0, 0, 0, 200, 0, 0, 0, 200}}, {"tRNS", {0, 100}}};
    palette.rows = {0, 0, 1, 2, 1, 0, 2, 2, 0, 0};
    test::PngBuilder greyAlpha16;
    greyAlpha16.width = 2;
    greyAlpha16.height = 2;
    greyAlpha16.type = 4;
    greyAlpha16.depth = 16;
    // PNG stores 16-bit samples high byte first. The last alpha, 0x0007, would be lost at 8 bits.
    greyAlpha16.rows = {0, 0x12, 0x34, 0x00, 0x00, 0xAB, 0xCD, 0xFF, 0xFF,
                        0, 0x00, 0x01, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x07};
    const struct {
        const char* what;
        Bytes png;
        PixelFormat format;
        GLenum type;
    } cases[] = {{"RGBA 8", rgba.build(), RGBA8, GL_UNSIGNED_BYTE},
                 {"palette with tRNS", palette.build(), RGBA8, GL_UNSIGNED_BYTE},
                 {"grey+alpha 16", greyAlpha16.build(), RGBA16, GL_UNSIGNED_SHORT}};
    for (const auto& c : cases) {
        Pointer<Image> image = readPng(c.png);
        ASSERT_EQ(image->getFormat(), c.format) << c.what;
        Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
        EXPECT_EQ(texture->getFormat(), c.format == RGBA8 ? RGBA8 : FORMAT_NONE) << c.what;
        GLint alphaBits = 0;
        // Asks the bound texture, as readBack does, so both rely on the new texture still being
        // bound after create.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
        EXPECT_GE(alphaBits, c.format == RGBA16 ? 16 : 8) << c.what;
        EXPECT_TRUE(readBack(image->getWidth(), image->getHeight(), c.type) == pixelsOf(image.get())) << c.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}

// ImageMagick's 37 x 29 RGBA file is scaled to 64 x 32 on the way: its opaque left and clear right
// edges stay so.
TEST_F(PngTextureTest, AResizedPngKeepsItsAlpha)
{
    Pointer<Image> image = readPng(test::readBytes(std::string(TESSERA_PNG_FILES) + "/rgba8.png"));
    ASSERT_EQ(image->getFormat(), RGBA8);
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
    ASSERT_EQ(texture->getWidth(), 64);
    ASSERT_EQ(texture->getHeight(), 32);
    const Bytes back = readBack(64, 32, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 32; ++y) {
        // The alpha is the fourth byte of a pixel: in row 0 it lies at offset 3 for column 0 and
        // at 255 for column 63.
        EXPECT_EQ(back[(std::size_t(y) * 64 + 0) * 4 + 3], 255) << "row " << y;
        EXPECT_EQ(back[(std::size_t(y) * 64 + 63) * 4 + 3], 0) << "row " << y;
    }
}
