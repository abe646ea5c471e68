/*
 * Checks resizing by nearest sample: every source pixel carries its own position, so a result
 * shows where its pixels were taken from. labelled makes such a source, sampled reads the
 * positions back, and expectedGrid spells out the wanted ones from a list of columns and a list of
 * rows. The remaining tests cover what surrounds the copying: palette, image chain, reference
 * counts, unsupported formats and empty sizes.
 */
#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/FilterResize.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;

namespace {

// A bitmap whose pixels of `size` bytes hold their own column and row in the first two bytes.
Pointer<Image> labelled(PixelFormat format, int width, int height)
{
    auto image = Pointer<Image>::adopt(new Bitmap(format, width, height));
    // Bytes per pixel, derived from the row, so the width must not be zero.
    const int size = image->getRowBytes() / width;
    unsigned char* pixels = image->lock();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = pixels + y * image->getRowBytes() + x * size;
            // Bytes after the label keep this filler, which lets a test notice a pixel copied only
            // in part.
            std::memset(pixel, 0xEE, size);
            // A label is one byte, so positions stay distinct only up to 255.
            pixel[0] = static_cast<unsigned char>(x);
            // One-byte pixels have room for the column only; sampled reports their row as 0.
            if (size > 1)
                pixel[1] = static_cast<unsigned char>(y);
        }
    image->unlock();
    return image;
}

// The source column (byte 0) and row (byte 1) each target pixel came from.
std::vector<std::pair<int, int>> sampled(Image* image, int size)
{
    std::vector<std::pair<int, int>> result;
    const unsigned char* pixels = image->lock();
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            const unsigned char* pixel = pixels + y * image->getRowBytes() + x * size;
            result.emplace_back(pixel[0], size > 1 ? pixel[1] : 0);
        }
    // Released again so that later isLocked checks are not disturbed by this helper.
    image->unlock();
    return result;
}

std::vector<std::pair<int, int>> expectedGrid(const std::vector<int>& columns, const std::vector<int>& rows)
{
    std::vector<std::pair<int, int>> result;
    // Rows outside, columns inside: the same order in which sampled walks the image.
    for (int row : rows)
        for (int column : columns)
            result.emplace_back(column, row);
    return result;
}

} // namespace

TEST(FilterResizeTest, ClassNameChain)
{
    FilterResize filter(2, 2);
    EXPECT_EQ(filter.getClassName(), "Object:Filter:FilterImage:FilterResize");
}

TEST(FilterResizeTest, ThreeByThreeToFourByFourRepeatsTheFirstColumnAndRow)
{
    Pointer<Image> source = labelled(RGB8, 3, 3);
    FilterResize filter(4, 4);
    auto result = Pointer<Image>::adopt(filter.apply(source));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getFormat(), RGB8);
    EXPECT_EQ(result->getWidth(), 4);
    EXPECT_EQ(result->getHeight(), 4);
    // The step is (3 - 1) / (4 - 1) = 2/3, so the positions 0, 0.67, 1.33 and 2 truncate to 0, 0,
    // 1, 2.
    EXPECT_EQ(sampled(result, 3), expectedGrid({0, 0, 1, 2}, {0, 0, 1, 2}));
    EXPECT_FALSE(source->isLocked());
    EXPECT_FALSE(result->isLocked());
}

TEST(FilterResizeTest, SingleRowStaysSingle)
{
    Pointer<Image> source = labelled(BGRA8, 5, 1);
    auto result = Pointer<Image>::adopt(FilterResize(8, 1).apply(source));
    ASSERT_TRUE(result);
    // Steps of 4/7 truncated.
    EXPECT_EQ(sampled(result, 4), expectedGrid({0, 0, 1, 1, 2, 2, 3, 4}, {0}));
}

TEST(FilterResizeTest, OnePixelTargetSamplesTheFirstColumnOrRow)
{
    // The step divides by the target size less one, which is zero for a target of one pixel; that
    // direction must then take index 0.
    Pointer<Image> source = labelled(RGB565, 3, 5);
    auto column = Pointer<Image>::adopt(FilterResize(1, 8).apply(source));
    ASSERT_TRUE(column);
    EXPECT_EQ(sampled(column, 2), expectedGrid({0}, {0, 0, 1, 1, 2, 2, 3, 4}));
    auto row = Pointer<Image>::adopt(FilterResize(4, 1).apply(source));
    ASSERT_TRUE(row);
    EXPECT_EQ(sampled(row, 2), expectedGrid({0, 0, 1, 2}, {0}));
    auto single = Pointer<Image>::adopt(FilterResize(1, 1).apply(source));
    ASSERT_TRUE(single);
    EXPECT_EQ(sampled(single, 2), expectedGrid({0}, {0}));
}

TEST(FilterResizeTest, ShrinkingReachesTheLastColumnAndRow)
{
    Pointer<Image> source = labelled(BGR8, 200, 100);
    auto result = Pointer<Image>::adopt(FilterResize(3, 2).apply(source));
    ASSERT_TRUE(result);
    // Columns step by 199 / 2 = 99.5, giving 0, 99 and 199; rows step by 99 / 1.
    EXPECT_EQ(sampled(result, 3), expectedGrid({0, 99, 199}, {0, 99}));
}

TEST(FilterResizeTest, EveryPixelSizeCopiesWholePixels)
{
    for (PixelFormat format : {ALPHA8, RGB565, RGB8, BGRA8, RGB16}) {
        Pointer<Image> source = labelled(format, 2, 2);
        auto result = Pointer<Image>::adopt(FilterResize(3, 3).apply(source));
        ASSERT_TRUE(result) << std::hex << format;
        // The target is three pixels wide, so a third of the row is one pixel.
        const int size = result->getRowBytes() / 3;
        const unsigned char* pixels = result->lock();
        // Starts after the two label bytes, so pixels of one or two bytes have nothing to check
        // here.
        for (int i = 0; i < 9; ++i)
            for (int k = 2; k < size; ++k)
                ASSERT_EQ(pixels[i * size + k], 0xEE) << std::hex << format << " pixel " << i << " byte " << k;
        result->unlock();
        // One-byte pixels carry no row label, so they are left out of the position check.
        if (size > 1) {
            EXPECT_EQ(sampled(result, size), expectedGrid({0, 0, 1}, {0, 0, 1})) << std::hex << format;
        }
    }
}

TEST(FilterResizeTest, UnsupportedPixelSizesGiveNull)
{
    // The filter answers null for these formats, so there is no result to adopt.
    for (PixelFormat format : {DXT1, DXT5, RGBA16, BGRA16, FORMAT_05, FLOAT4}) {
        Bitmap source(format, 4, 4);
        EXPECT_EQ(FilterResize(8, 8).apply(&source), nullptr) << std::hex << format;
    }
}

TEST(FilterResizeTest, IndexedImageKeepsItsPalette)
{
    Bitmap source(INDEX8, 3, 3);
    Palette<unsigned char> palette;
    // Runs backwards, entry 0 holding 255 and entry 255 holding 0, so a palette merely counting
    // upwards would not match.
    for (int i = 0; i < 256; ++i)
        palette.entries[i][0] = palette.entries[i][3] = static_cast<unsigned char>(255 - i);
    source.setPalette(palette);
    // Nine one-byte indices fill the 3 x 3 image.
    std::memset(source.lock(), 7, 9);
    auto result = Pointer<Image>::adopt(FilterResize(4, 4).apply(&source));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getFormat(), INDEX8);
    Palette<unsigned char> copied;
    ASSERT_TRUE(result->getPalette(copied));
    EXPECT_EQ(std::memcmp(copied.entries, palette.entries, sizeof palette.entries), 0);
}

TEST(FilterResizeTest, ResultIsASingleImageAndTheSourceIsKept)
{
    Pointer<Image> source = labelled(RGB8, 4, 4);
    // Gives the source a successor, which the filter must neither carry over to the result nor
    // detach from the source.
    source->setNext(Pointer<Image>::adopt(new Bitmap(RGB8, 2, 2)));
    auto result = Pointer<Image>::adopt(FilterResize(2, 2).apply(source));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getNext(), nullptr);
    // Both counts stay at one: the filter keeps no reference to the result or the source.
    EXPECT_EQ(result->getReferenceCount(), 1);
    EXPECT_EQ(source->getReferenceCount(), 1);
    EXPECT_NE(source->getNext(), nullptr);
}

TEST(FilterResizeTest, SourceWithoutPixels)
{
    Bitmap empty(RGB8, 0, 0);
    // An empty source gives null, whereas an empty target of a valid source, below, gives an image
    // with rows of zero bytes.
    EXPECT_EQ(FilterResize(4, 4).apply(&empty), nullptr);
    Bitmap source(RGB8, 2, 2);
    auto nothing = Pointer<Image>::adopt(FilterResize(0, 0).apply(&source));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->getRowBytes(), 0);
}
