/*
 * Checks iconPixels, which turns a bitmap into one 32-bit word per pixel with alpha in the top
 * byte, then red, green and blue. One table feeds the same two pixels through each accepted layout
 * and expects equal words, apart from alpha where the format has none. The other holds bitmaps
 * that must be refused, and the largest accepted size is tried last.
 */
#include <tessera/graphics/Bitmap.h>
#include <tessera/gui/IconPixels.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <cstring>

namespace tessera::gui::test {
namespace {

using graphics::PixelFormat;

// Two pixels, (red 0x10, green 0x80, blue 0xF0, alpha 0x40) and (0xFF, 0x00, 0x7F, 0xC0), in each format's
// byte order; formats without alpha give 0xFF.
TEST(IconPixelsTest, EachFormatGivesTheSameWords)
{
    struct Case {
        PixelFormat format;
        std::vector<unsigned char> bytes;
        std::uint32_t first;
        std::uint32_t second;
    };
    // Lays 16-bit channels out in the machine's own byte order, as the bitmap's memory is read.
    auto wide = [](std::initializer_list<std::uint16_t> values) {
        std::vector<unsigned char> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // The 16-bit rows show that a channel keeps its high byte and is not rounded: 0x00FF gives
    // 0x00, though it is almost a full 8-bit step, and 0x80FF gives 0x80.
    const Case cases[] = {
        {graphics::RGB8, {0x10, 0x80, 0xF0, 0xFF, 0x00, 0x7F}, 0xFF1080F0, 0xFFFF007F},
        {graphics::BGR8, {0xF0, 0x80, 0x10, 0x7F, 0x00, 0xFF}, 0xFF1080F0, 0xFFFF007F},
        {graphics::RGBA8, {0x10, 0x80, 0xF0, 0x40, 0xFF, 0x00, 0x7F, 0xC0}, 0x401080F0, 0xC0FF007F},
        {graphics::BGRA8, {0xF0, 0x80, 0x10, 0x40, 0x7F, 0x00, 0xFF, 0xC0}, 0x401080F0, 0xC0FF007F},
        {graphics::RGBA16, wide({0x1011, 0x80FF, 0xF000, 0x4040, 0xFFFF, 0x00FF, 0x7F80, 0xC001}), 0x401080F0,
         0xC0FF007F},
        {graphics::BGRA16, wide({0xF000, 0x80FF, 0x1011, 0x4040, 0x7F80, 0x00FF, 0xFFFF, 0xC001}), 0x401080F0,
         0xC0FF007F},
    };
    for (const Case& c : cases) {
        auto image = Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(c.format, 2, 1));
        // Makes sure that the copy below fills the row exactly, with no padding: two RGB8 pixels
        // take 6 bytes, two RGBA16 pixels take 16.
        ASSERT_EQ(std::size_t(image->getRowBytes()), c.bytes.size());
        std::memcpy(image->lock(), c.bytes.data(), c.bytes.size());
        image->unlock();
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(iconPixels(*image, pixels)) << std::hex << c.format;
        EXPECT_EQ(pixels, (std::vector<std::uint32_t>{c.first, c.second})) << std::hex << c.format;
        // The conversion has to give back any lock it takes on the bitmap, on success as well.
        EXPECT_FALSE(image->isLocked());
    }
}

TEST(IconPixelsTest, OtherFormatsAndSizesAreRefused)
{
    struct Case {
        PixelFormat format;
        int width;
        int height;
    };
    // The first row has a good size and a refused format; the second has a good format and one
    // side that is zero or too long.
    const Case cases[] = {
        {graphics::ALPHA8, 4, 4}, {graphics::INDEX8, 4, 4}, {graphics::RGB565, 4, 4},  {graphics::DXT1, 4, 4},
        {graphics::RGBA8, 0, 4},  {graphics::RGBA8, 4, 0},  {graphics::RGBA8, 257, 1}, {graphics::RGBA8, 1, 257},
    };
    for (const Case& c : cases) {
        auto image = Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(c.format, c.width, c.height));
        // Filled beforehand, so that the check for an empty list proves a refusal clears old
        // contents.
        std::vector<std::uint32_t> pixels{1, 2, 3};
        EXPECT_FALSE(iconPixels(*image, pixels))
            << std::hex << c.format << std::dec << " " << c.width << "x" << c.height;
        EXPECT_TRUE(pixels.empty());
    }
    // The limit itself is accepted on both sides at once, which catches a comparison that is off
    // by one.
    auto largest = Pointer<graphics::Bitmap>::adopt(
        new graphics::Bitmap(graphics::RGBA8, LARGEST_ICON_EXTENT, LARGEST_ICON_EXTENT));
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(iconPixels(*largest, pixels));
    EXPECT_EQ(pixels.size(), std::size_t(LARGEST_ICON_EXTENT) * LARGEST_ICON_EXTENT);
}

} // namespace
} // namespace tessera::gui::test
