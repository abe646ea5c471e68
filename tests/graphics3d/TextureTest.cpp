/*
 * Turns images into 2-D and cube map textures on a live GL context and asks GL what arrived.
 * Helpers link images into chains with setNext, create uploads a chain, and the tests read back
 * level sizes, parameters and texels. The level argument selects the upload: -1 takes the whole
 * chain, -2 takes level 0 and lets GL build the rest, and 1 or more takes that many levels. GL
 * queries answer for the texture bound on the active unit, so most read-backs rely on creation
 * leaving its texture bound there. Later tests also compare GL's bindings with the record in the
 * context's texture stack.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/CubeTexture.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

#include <cstring>
#include <functional>
#include <string>

using namespace tessera::graphics3d;
using tessera::Pointer;
using tessera::graphics::Bitmap;
using tessera::graphics::Image;
using tessera::graphics::PixelFormat;

using TextureTest = RenderGlFixture;

namespace {

// A bitmap filled with one repeated pixel.
Pointer<Image> makeImage(PixelFormat format, int width, int height, std::initializer_list<unsigned char> pixel)
{
    Bitmap* bitmap = new Bitmap(format, width, height);
    unsigned char* bytes = bitmap->lock();
    std::size_t size = pixel.size();
    // The list must hold exactly one pixel in the format's byte order, because it repeats by byte:
    // {0x00, 0xF8} fills an RGB565 image with 00 F8 00 F8. A list of another length would drift
    // from pixel to pixel, and an empty one would divide by zero.
    for (std::size_t i = 0; i < bitmap->getPixelBytes(); ++i)
        bytes[i] = pixel.begin()[i % size];
    bitmap->unlock();
    return Pointer<Image>::adopt(bitmap);
}

// Alpha is fixed at 255, and the default is opaque white for tests that look only at sizes or
// bindings.
Pointer<Image> makeRgba(int width, int height, unsigned char r = 255, unsigned char g = 255, unsigned char b = 255)
{
    return makeImage(tessera::graphics::RGBA8, width, height, {r, g, b, 255});
}

// A chain of mipmap levels from width × height down to 1 × 1.
Pointer<Image> makeMipmapChain(int width, int height)
{
    Pointer<Image> head = makeRgba(width, height);
    Image* last = head;
    // Each side halves on its own, rounding down, and stays at 1 once there: 8 x 2 is followed by
    // 4 x 1, 2 x 1 and 1 x 1.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        Pointer<Image> level = makeRgba(width, height);
        last->setNext(level);
        // The plain pointer is used after level goes out of scope. That works because the chain
        // keeps the image once setNext has linked it, so the link must come first.
        last = level;
    }
    return head;
}

// count images of one size strung together, as the faces of a cube chain.
Pointer<Image> makeFaces(int count, int side)
{
    Pointer<Image> head = makeRgba(side, side);
    Image* last = head;
    for (int i = 1; i < count; ++i) {
        // Red tells the faces apart: 255 for the first, then 40, 80, 120, 160 and 200. Seven or
        // more images after the first would wrap past 255.
        Pointer<Image> face = makeRgba(side, side, static_cast<unsigned char>(40 * i));
        last->setNext(face);
        last = face;
    }
    return head;
}

// Width of one level of the bound texture. A level that was never uploaded reports 0, which the
// tests use as proof of absence. For a cube map the target must be a single face, not
// GL_TEXTURE_CUBE_MAP.
GLint levelWidth(GLenum target, int level)
{
    GLint width = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

// Parameters belong to the whole texture, so a cube map is asked through GL_TEXTURE_CUBE_MAP here,
// unlike in levelWidth.
GLint parameter(GLenum target, GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

} // namespace

TEST_F(TextureTest, SidesAreRoundedUpToPowersOfTwo)
{
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // Width and height are rounded separately: 300 x 200 becomes 512 x 256, and 1 x 3 becomes 1 x
    // 4. Sides that are already powers of two, 1 included, stay as they are.
    const Case cases[] = {{256, 256, 256, 256}, {300, 200, 512, 256}, {1, 1, 1, 1}, {1, 3, 1, 4}, {5, 1, 8, 1}};
    for (const Case& c : cases) {
        Pointer<Image> image = makeRgba(c.width, c.height);
        Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
        EXPECT_EQ(texture->getWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->getHeight(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(texture->getFormat(), tessera::graphics::RGBA8);
        // The same 1001 is expected for each size, even 1 x 1, so this is not the number of images
        // uploaded.
        EXPECT_EQ(texture->getLevelCount(), 1001);
        EXPECT_FALSE(image->isLocked());
    }
}

TEST_F(TextureTest, PowerOfTwo)
{
    // The pairs are 64 bits wide because the largest int, 2147483647, rounds up to 2147483648,
    // which an int cannot hold. Zero gives 1, not 0.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512}, {300, 512}, {2147483647, 2147483648}};
    for (auto [side, expected] : cases)
        EXPECT_EQ(Texture::powerOfTwo(side), expected) << side;
}

TEST_F(TextureTest, LevelsMinusTwoUploadsLevelZeroAndGeneratesTheRest)
{
    // The two levels differ in colour so that the read-back shows where level 1 came from: red if
    // GL scaled level 0, green if the second image was uploaded.
    Pointer<Image> head = makeRgba(4, 4, 255, 0, 0);
    head->setNext(makeRgba(2, 2, 0, 255, 0));
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(head, -2));
    // GL builds the lower levels when level 0 is written while this parameter is on, so creation
    // has to set it before the upload.
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_GENERATE_MIPMAP), GL_TRUE);
    // Level 1 is built by GL from the red level 0, not taken from the green image.
    unsigned char level1[2 * 2 * 4] = {};
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1);
    EXPECT_EQ(level1[0], 255);
    EXPECT_EQ(level1[1], 0);
}

TEST_F(TextureTest, LevelsMinusOneUploadsTheWholeChain)
{
    Pointer<Image> chain = makeMipmapChain(256, 256);
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(chain, -1));
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_GENERATE_MIPMAP), GL_FALSE);
    // 256 x 256 has nine levels, 0 to 8, the last being 256 >> 8 = 1 wide. Level 9 must not exist.
    for (int level = 0; level <= 8; ++level)
        EXPECT_EQ(levelWidth(GL_TEXTURE_2D, level), 256 >> level) << level;
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 9), 0);
}

TEST_F(TextureTest, LevelsNUploadsTheFirstN)
{
    Pointer<Image> chain = makeMipmapChain(8, 8);
    // Two levels means levels 0 and 1, 8 and 4 wide. The chain also has a 2 x 2 image for level 2,
    // which must stay out.
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(chain, 2));
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), 4);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 2), 0);
}

// No level at all would be a 0 x 0 texture that draws as a white block: such counts are refused before
// a texture object exists, for both kinds of texture, and the message says what was asked.
TEST_F(TextureTest, LevelCountsWithoutAnImageAreRefused)
{
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    for (int levels : {0, -3, -1000}) {
        SCOPED_TRACE(levels);
        std::string expected = "levels " + std::to_string(levels) + ": a 2-D texture needs 1 level or more";
        try {
            Pointer<Texture2D>::adopt(Texture2D::create(makeMipmapChain(4, 4), levels));
            ADD_FAILURE() << "a 2-D texture was made";
        } catch (const TextureException& error) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the message may go on after the expected words.
            EXPECT_EQ(std::string(error.toString().getText()).rfind(expected, 0), 0u) << error.toString().getText();
        }
        // Six complete square faces leave the level count as the only reason to refuse.
        EXPECT_THROW(CubeTexture::create(makeFaces(6, 4), levels), TextureException);
    }
    GLint after = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(after, before) << "nothing was generated or bound";
    // 1 is the smallest count accepted. It uploads the 4 x 4 image alone, although the chain has a
    // 2 x 2 one next.
    Pointer<Texture2D> one = Pointer<Texture2D>::adopt(Texture2D::create(makeMipmapChain(4, 4), 1));
    EXPECT_EQ(one->getWidth(), 4);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), 0);
}

TEST_F(TextureTest, ResizedImageLosesItsLowerLevels)
{
    Pointer<Image> head = makeRgba(300, 200);
    // 150 x 100 is half of the original size but not of the resized 512 x 256, whose level 1 would
    // be 256 x 128. The image below is therefore dropped even though all levels were asked for.
    head->setNext(makeRgba(150, 100));
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(head, -1));
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 0), 512);
    EXPECT_EQ(levelWidth(GL_TEXTURE_2D, 1), 0);
}

TEST_F(TextureTest, RowsAreUploadedAsTheyLieInMemory)
{
    Bitmap* bitmap = new Bitmap(tessera::graphics::RGB8, 2, 2);
    // Twelve different bytes show any swapped row or channel. A row is 6 bytes, no multiple of
    // four, so an upload with GL's default row alignment of 4 would look for the second row at
    // byte 8.
    const unsigned char pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(bitmap->lock(), pixels, sizeof pixels);
    Pointer<Image> image = Pointer<Image>::adopt(bitmap);
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
    EXPECT_EQ(texture->getFormat(), tessera::graphics::RGB8);
    unsigned char back[12] = {};
    // With the default alignment of 4 the second row would be written from byte 8 to byte 13, past
    // the end of the 12-byte array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(std::memcmp(back, pixels, sizeof pixels), 0);
}

TEST_F(TextureTest, FormatsReachGlWithTheirTriples)
{
    // readBack is what getFormat must report after creation. readFormat is the layout in which the
    // test asks GL for the texels, and expected holds one texel in that layout, with unused
    // channels left at zero.
    struct Case {
        PixelFormat format;
        std::initializer_list<unsigned char> pixel;
        PixelFormat readBack;
        GLenum readFormat;
        unsigned char expected[4];
    };
    // The pixel bytes are in memory order, low byte first. BGR8 {30, 20, 10} is blue 30, green 20,
    // red 10, so GL returns {10, 20, 30} as RGB. RGBA16 takes two bytes per channel: two zero
    // channels, then two of 0xFFFF, which read back as 255.
    const Case cases[] = {
        {tessera::graphics::BGR8, {30, 20, 10}, tessera::graphics::RGB8, GL_RGB, {10, 20, 30}},
        {tessera::graphics::BGRA8, {30, 20, 10, 40}, tessera::graphics::RGBA8, GL_RGBA, {10, 20, 30, 40}},
        {tessera::graphics::ALPHA8, {77}, tessera::graphics::FORMAT_NONE, GL_ALPHA, {77}},
        // 0xF801: red in the top five bits.
        {tessera::graphics::RGB565, {0x00, 0xF8}, tessera::graphics::FORMAT_NONE, GL_RGB, {255, 0, 0}},
        // X1R5G5B5 as DDS stores it: 0x7C00 is red, 0x001F blue.
        {tessera::graphics::RGB5A1, {0x00, 0x7C}, tessera::graphics::FORMAT_NONE, GL_RGB, {255, 0, 0}},
        {tessera::graphics::RGB5A1, {0x1F, 0x00}, tessera::graphics::FORMAT_NONE, GL_RGB, {0, 0, 255}},
        {tessera::graphics::RGBA16,
         {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         tessera::graphics::FORMAT_NONE,
         GL_RGBA,
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        Pointer<Image> image = makeImage(c.format, 2, 2, c.pixel);
        Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
        EXPECT_EQ(texture->getFormat(), c.readBack) << std::hex << c.format;
        unsigned char back[2 * 2 * 4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, c.readFormat, GL_UNSIGNED_BYTE, back);
        int channels = c.readFormat == GL_RGBA ? 4 : c.readFormat == GL_RGB ? 3 : 1;
        // All pixels of the image are equal, so the first texel stands for the rest. The tolerance
        // of 1 allows for rounding between channel depths.
        for (int i = 0; i < channels; ++i)
            EXPECT_NEAR(back[i], c.expected[i], 1) << std::hex << c.format << " channel " << i;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << std::hex << c.format;
    }
}

TEST_F(TextureTest, FormatsWithoutATripleAreRejected)
{
    // The images made in these formats are 4 x 4, so neither the size nor a resize can be what is
    // refused.
    const PixelFormat formats[] = {tessera::graphics::DXT1,  tessera::graphics::DXT5,   tessera::graphics::FORMAT_0F,
                                   tessera::graphics::HALF4, tessera::graphics::FLOAT4, tessera::graphics::DUDV8};
    for (PixelFormat format : formats) {
        Pointer<Image> image = Pointer<Image>::adopt(new Bitmap(format, 4, 4));
        EXPECT_THROW(Texture2D::create(image, -1), TypeException) << std::hex << format;
    }
    // EXPECT_THROW does not hand over the exception, so one format is tried again to look at it.
    // Its text is just the class name, and the class name lists the bases from the root down.
    try {
        Pointer<Image> image = Pointer<Image>::adopt(new Bitmap(tessera::graphics::DXT1, 4, 4));
        Texture2D::create(image, -1);
        FAIL() << "no exception";
    } catch (const TypeException& exception) {
        EXPECT_EQ(exception.toString(), "TypeException");
        EXPECT_EQ(exception.getClassName(), "Object:Exception:Graphics3dException:TypeException");
    }
}

// The resize filter cannot scale 64-bit pixels: without a resized image there is nothing to upload.
TEST_F(TextureTest, UnresizableImageIsATypeException)
{
    // 3 x 3 would have to be resized to 4 x 4. The 4 x 4 image below in the same format is
    // accepted, which shows that the resize fails and not the format.
    Pointer<Image> image = makeImage(tessera::graphics::RGBA16, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_THROW(Texture2D::create(image, -1), TypeException);
    Pointer<Image> square = makeImage(tessera::graphics::RGBA16, 4, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(square, -1));
    EXPECT_EQ(texture->getWidth(), 4);
}

TEST_F(TextureTest, BadChainsAreRefused)
{
    EXPECT_THROW(Texture2D::create(nullptr, -1), TextureException);
    Pointer<Image> empty = makeRgba(0, 0);
    EXPECT_THROW(Texture2D::create(empty, -1), TextureException);
    // A level in another layout would be read with the head's pixel size, past its own pixels.
    Pointer<Image> head = makeRgba(4, 4);
    // The ALPHA8 level holds 2 x 2 x 1 = 4 bytes, while the head's RGBA8 layout would read 16.
    head->setNext(makeImage(tessera::graphics::ALPHA8, 2, 2, {1}));
    EXPECT_THROW(Texture2D::create(head, -1), TypeException);
}

TEST_F(TextureTest, IndexedImageTakesItsColoursFromThePalette)
{
    Bitmap* bitmap = new Bitmap(tessera::graphics::INDEX8, 2, 2);
    // Each pixel is index 1, and entry 1 has red 200. Reading back about 200 instead of 1 shows
    // that the colour was looked up. The palette has to be set before creation.
    std::memset(bitmap->lock(), 1, 4);
    tessera::graphics::Palette<unsigned char> palette;
    palette.entries[1][0] = 200;
    palette.entries[1][3] = 255;
    bitmap->setPalette(palette);
    Pointer<Image> image = Pointer<Image>::adopt(bitmap);
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -1));
    EXPECT_EQ(texture->getFormat(), tessera::graphics::INDEX8);
    unsigned char back[4] = {};
    // Rows are 2 bytes here. Under the default alignment of 4 the second row would start at byte
    // 4, outside the array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, back);
    EXPECT_NEAR(back[0], 200, 1);
    // Colour mapping left on would map every later transfer, frame reads included.
    EXPECT_EQ(integer(GL_MAP_COLOR), GL_FALSE);
}

TEST_F(TextureTest, DestroyingATextureHeldOnUnitsZeroAndThreeEmptiesBoth)
{
    Pointer<Texture2D> other = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    // A plain pointer, so that the release below drops the last reference. The stack's entries
    // must not keep the texture alive, and its destruction has to clear them on each unit.
    Texture2D* texture = Texture2D::create(makeRgba(2, 2), -1);
    context->textureStack.set(0, texture);
    context->textureStack.set(3, texture);
    texture->release();
    EXPECT_EQ(context->textureStack.textures[0], nullptr);
    EXPECT_EQ(context->textureStack.textures[3], nullptr);

    // The next set on those units reaches GL even though nothing is bound there that the stack knows.
    for (int unit : {0, 3}) {
        // These binds go straight to GL, past the texture stack. Both units are then empty, and
        // only a real bind by set can put the other texture there.
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    context->textureStack.set(0, other);
    context->textureStack.set(3, other);
    for (int unit : {0, 3}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(other->getGlName())) << unit;
    }
}

TEST_F(TextureTest, CreationLeavesTheTextureBoundOnUnitZero)
{
    Pointer<Texture2D> onOne = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    // Gives unit 1 a texture to lose: a creation that bound its new name on whichever unit was
    // active could replace it without the stack knowing.
    context->textureStack.set(1, onOne);
    Pointer<Texture2D> created = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(created->getGlName()));
    EXPECT_EQ(context->textureStack.textures[0], created.get());
    // Unit 1 still has what the texture stack says it has.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(onOne->getGlName()));
}

TEST_F(TextureTest, WrappingSetsNearestFiltersAndRepeats)
{
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    // GL's own default minifying filter needs a full set of mipmaps. GL_NEAREST reads level 0
    // alone, so a texture with a single level is complete.
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R), GL_REPEAT);
    float lod = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, &lod);
    // -1000 is also GL's initial value, so creation must not raise the lower bound.
    EXPECT_FLOAT_EQ(lod, -1000.0f);
    EXPECT_EQ(texture->getClassName(), "Object:Resource:Texture:Texture2D");
}

TEST_F(TextureTest, SetFiltersRestoresThePreviousBinding)
{
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    Pointer<Texture2D> other = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    // The last texture created is the bound one. Without this precondition the restore checked
    // below would prove nothing.
    ASSERT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(other->getGlName()));
    texture->setFilters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(other->getGlName()));
    EXPECT_EQ(context->textureStack.textures[0], other.get());
    // The parameters can be read only from a bound texture, and setFilters has just put the other
    // one back.
    glBindTexture(GL_TEXTURE_2D, texture->getGlName());
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texture->getMinFilter(), GLenum(GL_LINEAR_MIPMAP_LINEAR));
}

TEST_F(TextureTest, CubeMapFromSixFaces)
{
    Pointer<Image> faces = makeFaces(6, 4);
    Pointer<CubeTexture> cube = Pointer<CubeTexture>::adopt(CubeTexture::create(faces, -2));
    EXPECT_EQ(cube->getWidth(), 4);
    EXPECT_EQ(cube->getHeight(), 4);
    EXPECT_EQ(cube->getTarget(), GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(cube->getFormat(), tessera::graphics::RGBA8);
    EXPECT_EQ(cube->getClassName(), "Object:Resource:Texture:CubeTexture");
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_CUBE_MAP), GLint(cube->getGlName()));
    // Clamping in all three directions keeps filtering at a face's border from wrapping round to
    // its opposite edge.
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        EXPECT_EQ(parameter(GL_TEXTURE_CUBE_MAP, wrap), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(parameter(GL_TEXTURE_CUBE_MAP, GL_GENERATE_MIPMAP), GL_TRUE);
    // Faces in chain order: −X is the second image.
    unsigned char texel[4 * 4 * 4] = {};
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_X, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], 40);
}

TEST_F(TextureTest, CubeMapLevelsComeSixFacesAtATime)
{
    Pointer<Image> faces = makeFaces(6, 4);
    Image* last = faces;
    while (last->getNext())
        last = last->getNext();
    // The order is all six faces of level 0, then all six of level 1, not one face with its own
    // mipmaps after another. The loop above stops at the sixth image so that the 2 x 2 faces
    // follow it.
    last->setNext(makeFaces(6, 2));
    Pointer<CubeTexture> cube = Pointer<CubeTexture>::adopt(CubeTexture::create(faces, -1));
    // The six face targets have consecutive values in GL, starting at +X, so adding 0 to 5 reaches
    // each of them.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(levelWidth(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 1), 2) << face;
}

TEST_F(TextureTest, CubeMapFailures)
{
    EXPECT_THROW(CubeTexture::create(makeFaces(5, 4), -1), TextureException);
    Pointer<Image> elevenFaces = makeFaces(6, 4);
    Image* last = elevenFaces;
    while (last->getNext())
        last = last->getNext();
    last->setNext(makeFaces(5, 2));
    EXPECT_THROW(CubeTexture::create(elevenFaces, -1), TextureException);
    // Only the resized first face is left of a chain that is not a power of two.
    EXPECT_THROW(CubeTexture::create(makeFaces(6, 3), -1), TextureException);
    // A single image also lacks five faces, yet a TypeException is expected: the format is judged
    // before the faces are counted.
    Pointer<Image> dxt = Pointer<Image>::adopt(new Bitmap(tessera::graphics::DXT1, 4, 4));
    EXPECT_THROW(CubeTexture::create(dxt, -1), TypeException);
}

namespace {

// What a creation throws: the TextureException's message, or "made".
template <typename Create>
std::string refusal(Create create)
{
    try {
        // The temporary pointer releases a texture that was made after all. Only a
        // TextureException becomes text; a TypeException is not derived from it and would leave
        // this function and fail the test.
        Pointer<Texture>::adopt(create());
        return "made";
    } catch (const TextureException& exception) {
        return exception.toString().getText();
    }
}

// A chain of count images of one size, each a level or a face.
Pointer<Image> makeChain(int count, int width, int height)
{
    // Unlike makeMipmapChain, the size stays the same from image to image, so a chain can have
    // more levels than its size would allow.
    Pointer<Image> head = makeRgba(width, height);
    Image* last = head;
    for (int i = 1; i < count; ++i) {
        Pointer<Image> next = makeRgba(width, height);
        last->setNext(next);
        last = next;
    }
    return head;
}

// Rounds down for a number that is no power of two and gives 0 for 1 or less. For 16384 it gives
// 14.
int log2(int power)
{
    int exponent = 0;
    while (power > 1) {
        power /= 2;
        ++exponent;
    }
    return exponent;
}

} // namespace

// Each refusal says what failed and where. The size and face checks come before any texture object is
// made, so the cube map bound before stays bound.
TEST_F(TextureTest, RefusalsSayWhatFailed)
{
    const int maximum = integer(GL_MAX_TEXTURE_SIZE);
    const int cubeMaximum = integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    const std::string over = std::to_string(maximum + 1);
    const std::string cubeOver = std::to_string(cubeMaximum + 1);
    Pointer<CubeTexture> held = Pointer<CubeTexture>::adopt(CubeTexture::create(makeFaces(6, 2), -1));
    const GLint boundCube = integer(GL_TEXTURE_BINDING_CUBE_MAP);

    Pointer<Image> fiveFaces = makeFaces(5, 4);
    Pointer<Image> elevenFaces = makeFaces(6, 4);
    // Five steps from the head reach the sixth face, so the five smaller ones become an incomplete
    // level 1.
    elevenFaces->getNext()->getNext()->getNext()->getNext()->getNext()->setNext(makeFaces(5, 2));
    Pointer<Image> thirdFaceFlat = makeFaces(6, 4);
    Pointer<Image> flat = makeRgba(4, 2);
    // Puts the 4 x 2 image in place of the third face. It must take over the fourth face before
    // the second is linked to it, because that link drops the old third face, through which the
    // rest was reached.
    flat->setNext(thirdFaceFlat->getNext()->getNext()->getNext());
    thirdFaceFlat->getNext()->setNext(flat);
    // One more than the maximum rounds up to twice the maximum, as the expected message says:
    // 16385 would become 32768. A height of 1 keeps the image small.
    Pointer<Image> wide = makeRgba(maximum + 1, 1);
    // This image is also not square and stands alone, but the message expected is about the
    // maximum, so the size is checked before the shape and the number of faces.
    Pointer<Image> cubeFace = makeRgba(cubeMaximum + 1, 1);
    struct Case {
        const char* what;
        // Creation is wrapped in a function so that it runs inside refusal, where its exception is
        // caught. The lambdas that capture do so by reference, so the images above have to outlive
        // the loop.
        std::function<Texture*()> create;
        std::string expected;
    };
    const Case cases[] = {
        {"no image", [] { return Texture2D::create(nullptr, -1); }, "No image was given to make a 2-D texture of."},
        {"empty image", [] { return Texture2D::create(makeRgba(0, 0), -1); },
         "The image for the 2-D texture is 0 x 0 pixels; a texture needs at least one pixel."},
        {"wider than GL's maximum", [&] { return Texture2D::create(wide, -1); },
         "The 2-D texture of " + over + " x 1 pixels (" + std::to_string(2 * maximum) +
             " x 1 as powers of two) is larger than the GL maximum of " + std::to_string(maximum) + "."},
        {"cube wider than GL's maximum", [&] { return CubeTexture::create(cubeFace, -1); },
         "The cube map of " + cubeOver + " x 1 pixels (" + std::to_string(2 * cubeMaximum) +
             " x 1 as powers of two) is larger than the GL maximum of " + std::to_string(cubeMaximum) + "."},
        {"five faces", [&] { return CubeTexture::create(fiveFaces, -1); },
         "The cube map's chain ends after 5 faces of level 0; each level needs six (+X, -X, +Y, -Y, +Z, -Z)."},
        {"eleven faces", [&] { return CubeTexture::create(elevenFaces, -1); },
         "The cube map's chain ends after 5 faces of level 1; each level needs six (+X, -X, +Y, -Y, +Z, -Z)."},
        {"a face not square", [&] { return CubeTexture::create(thirdFaceFlat, -1); },
         "Face +Y of level 0 of the cube map is 4 x 2 pixels; cube faces must be square."},
        {"faces no power of two", [] { return CubeTexture::create(makeFaces(6, 3), -1); },
         "The cube map's faces are 3 x 3 pixels, no power of two: resized, the first face would stand alone, and a "
         "cube map needs six faces per level."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.create), c.expected) << c.what;
        EXPECT_EQ(integer(GL_TEXTURE_BINDING_CUBE_MAP), boundCube) << c.what;
    }
}

// GL itself refuses a level beyond log2 of its maximum size: the message names the level, the face and
// GL's error.
TEST_F(TextureTest, GlRefusalsNameTheLevelAndFace)
{
    // GL accepts levels 0 to log2 of the maximum, which is log2 + 1 images, so log2 + 2 is one too
    // many. With a maximum of 16384 that is 16 images, and level 15 is the one refused.
    const int levels2d = log2(integer(GL_MAX_TEXTURE_SIZE)) + 2;
    const int levelsCube = log2(integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE)) + 2;
    EXPECT_EQ(refusal([&] { return Texture2D::create(makeChain(levels2d, 1, 1), -1); }),
              "Uploading level " + std::to_string(levels2d - 1) +
                  " (1 x 1 pixels) of the 2-D texture failed with GL_INVALID_VALUE.");
    // Each level takes six images, and the first face of the excess level, +X, is already refused,
    // so the message names that one.
    EXPECT_EQ(refusal([&] { return CubeTexture::create(makeChain(6 * levelsCube, 1, 1), -1); }),
              "Uploading level " + std::to_string(levelsCube - 1) +
                  " (1 x 1 pixels) of face +X of the cube map failed with GL_INVALID_VALUE.");
}

// A refused image is refused before any texture object is made; a creation that fails after binding its
// name deletes it and leaves unit 0 to the next set, which must reach GL again.
TEST_F(TextureTest, FailedCreationLeavesUnitZeroToTheTextureStack)
{
    Pointer<Texture2D> held = Pointer<Texture2D>::adopt(Texture2D::create(makeRgba(2, 2), -1));
    context->textureStack.set(0, held);

    Pointer<Image> dxt = Pointer<Image>::adopt(new Bitmap(tessera::graphics::DXT1, 4, 4));
    EXPECT_THROW(Texture2D::create(dxt, -1), TypeException);
    // Creation would have bound its new name on unit 0, so GL and the stack still agreeing on the
    // held texture shows that it stopped before that.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(held->getGlName()));
    EXPECT_EQ(context->textureStack.textures[0], held.get());

    // The head is valid, so a texture is made and bound before the ALPHA8 level fails. Deleting a
    // bound texture leaves its unit empty in GL, so the stack's entry has to become null as well.
    Pointer<Image> mixed = makeRgba(4, 4);
    mixed->setNext(makeImage(tessera::graphics::ALPHA8, 2, 2, {1}));
    EXPECT_THROW(Texture2D::create(mixed, -1), TypeException);
    EXPECT_EQ(context->textureStack.textures[0], nullptr);
    // If the stack still listed the held texture on unit 0, it could take this call for a repeat
    // and leave GL with nothing bound.
    context->textureStack.set(0, held);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(held->getGlName()));
}
