/*
 * Checks sizes, initial state, palettes and chain ownership of Bitmap without any file input. A
 * table of formats drives the size checks, while the palette tests prefill their buffers so that a
 * missing or unwanted write shows up. The chain test counts destructor calls to prove when linked
 * images die. Each test builds its own bitmaps, so their order does not matter.
 */
#include <tessera/graphics/Bitmap.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tessera;
using namespace tessera::graphics;

namespace {

struct FormatCase {
    PixelFormat format;
    std::int32_t bytes;
};

// Bytes per pixel for each format. The block-compressed formats, FORMAT_NONE and an unknown value
// have 0, which makes their rows and pixel sizes 0 too.
const FormatCase formatCases[] = {
    {INDEX8, 1},    {ALPHA8, 1},      {RGB5A1, 2},
    {RGB565, 2},    {RGB16, 6},       {BGR16, 6},
    {ALPHA16, 2},   {FORMAT_0F, 2},   {DUDV8, 2},
    {RGB8, 3},      {BGR8, 3},        {RGBA8, 4},
    {BGRA8, 4},     {FORMAT_10, 4},   {FORMAT_12, 4},
    {FORMAT_05, 5}, {RGBA16, 8},      {BGRA16, 8},
    {HALF1, 2},     {HALF2, 4},       {HALF3, 6},
    {HALF3_B, 6},   {HALF4, 8},       {HALF4_B, 8},
    {FLOAT3, 12},   {FLOAT3_B, 12},   {FLOAT4, 16},
    {FLOAT4_B, 16}, {DXT1, 0},        {DXT3, 0},
    {DXT5, 0},      {FORMAT_NONE, 0}, {PixelFormat(0x12345678), 0},
};

} // namespace

TEST(ImageTest, RowBytesFollowTheFormatTable)
{
    for (const FormatCase& c : formatCases) {
        Bitmap bitmap(c.format, 7, 3);
        EXPECT_EQ(bitmap.getRowBytes(), 7 * c.bytes) << std::hex << c.format;
        EXPECT_EQ(bitmap.getPixelBytes(), std::size_t(7 * 3 * c.bytes)) << std::hex << c.format;
        // This holds for the zero-byte formats as well: lock must give a non-null pointer even
        // when there are no pixels.
        EXPECT_EQ(bitmap.lock() != nullptr, true);
    }
}

TEST(ImageTest, ThreePixelRgbRowHasNoPadding)
{
    Bitmap bitmap(RGB8, std::array<std::int32_t, 2>{3, 2});
    EXPECT_EQ(bitmap.getWidth(), 3);
    EXPECT_EQ(bitmap.getHeight(), 2);
    // 3 pixels of 3 bytes give 9, not 12 as rows aligned to four bytes would.
    EXPECT_EQ(bitmap.getRowBytes(), 9);
    EXPECT_EQ(bitmap.getPixelBytes(), 18u);
}

TEST(ImageTest, FreshBitmapState)
{
    Bitmap bitmap(BGRA8, 2, 2);
    EXPECT_EQ(bitmap.getClassName(), "Object:Image:Bitmap");
    EXPECT_EQ(bitmap.getName(), "");
    EXPECT_EQ(bitmap.getNext(), nullptr);
    EXPECT_FALSE(bitmap.isLocked());
    // The creator holds the first reference, which is why a raw new needs one release.
    EXPECT_EQ(bitmap.getReferenceCount(), 1);
    Palette<unsigned char> palette;
    EXPECT_EQ(palette.getClassName(), "Object:Palette");
    EXPECT_EQ(sizeof palette.entries, 1024u);
}

TEST(ImageTest, PaletteOnlyForIndexedBitmaps)
{
    Palette<unsigned char> argument;
    // A recognisable filler shows that a refused getPalette leaves its argument untouched.
    std::memset(argument.entries, 0x5A, sizeof argument.entries);
    Bitmap rgb(RGB8, 2, 2);
    EXPECT_FALSE(rgb.getPalette(argument));
    EXPECT_FALSE(rgb.setPalette(argument));
    for (auto& entry : argument.entries)
        for (unsigned char byte : entry)
            ASSERT_EQ(byte, 0x5A);

    Bitmap indexed(INDEX8, 2, 2);
    Palette<unsigned char> out;
    std::memset(out.entries, 0xFF, sizeof out.entries);
    ASSERT_TRUE(indexed.getPalette(out));
    for (auto& entry : out.entries)
        for (unsigned char byte : entry)
            ASSERT_EQ(byte, 0) << "a new palette is zeroed";
}

TEST(ImageTest, CopyPaletteBetweenIndexedBitmapsOnly)
{
    Bitmap source(INDEX8, 1, 1);
    Palette<unsigned char> palette;
    // Entry 1 becomes 4, 5, 6, 7, so swapped channels or shifted entries are noticed; the values
    // wrap at 256 and repeat after 64 entries.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 4; ++k)
            palette.entries[i][k] = static_cast<unsigned char>(i * 4 + k);
    ASSERT_TRUE(source.setPalette(palette));

    Bitmap target(INDEX8, 4, 4);
    ASSERT_TRUE(target.copyPalette(&source));
    Palette<unsigned char> copied;
    ASSERT_TRUE(target.getPalette(copied));
    EXPECT_EQ(std::memcmp(copied.entries, palette.entries, sizeof palette.entries), 0);

    Bitmap rgb(RGB8, 1, 1);
    EXPECT_FALSE(rgb.copyPalette(&source));
    EXPECT_FALSE(target.copyPalette(&rgb));
}

TEST(ImageTest, ChainHeadOwnsTheRest)
{
    struct Counted : Bitmap {
        Counted(int* destroyed) : Bitmap(RGB8, 1, 1), destroyed(destroyed) {}
        ~Counted() override { ++*destroyed; }
        int* destroyed;
    };
    int destroyed = 0;
    auto* head = new Counted(&destroyed);
    Image* previous = head;
    // Long enough that a recursive release would exhaust the stack.
    for (int i = 0; i < 200000; ++i) {
        auto* image = new Counted(&destroyed);
        previous->setNext(image);
        // setNext has taken its own reference, so this drops the creator's and leaves the
        // predecessor as the only owner.
        image->release();
        previous = image;
    }
    Image* kept = head->getNext()->getNext();
    // The third image now has two owners. Releasing the head destroys the first two and takes one
    // reference from the third; the last release then frees the remaining 199999.
    kept->retain();
    head->release();
    EXPECT_EQ(destroyed, 2) << "the release stops at an image held elsewhere";
    kept->release();
    EXPECT_EQ(destroyed, 200001);
}
