/*
 * Checks which pixel formats call for a palette and what makePalette puts in it. Each test builds
 * a descriptor with format(), adds the channel bits, shifts or flags it is about, and compares the
 * resulting entries with values worked out by hand. Nothing here opens a window or a device
 * context, so the descriptor and the system entries are the sole input.
 */
#include <tessera/gui/OpenGLPalette.h>

#include <gtest/gtest.h>

namespace tessera::gui {
namespace {

using namespace platform;

// The descriptor starts zeroed, so the flags, channel widths and shifts a test leaves out count as
// 0.
PIXELFORMATDESCRIPTOR format(BYTE type, BYTE colourBits)
{
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof d;
    d.nVersion = 1;
    d.iPixelType = type;
    d.cColorBits = colourBits;
    return d;
}

TEST(OpenGLPaletteTest, OnlyPaletteAndColourIndexFormatsNeedOne)
{
    PIXELFORMATDESCRIPTOR rgba = format(PFD_TYPE_RGBA, 24);
    EXPECT_FALSE(needsPalette(rgba));
    rgba.dwFlags = PFD_NEED_PALETTE;
    EXPECT_TRUE(needsPalette(rgba));
    EXPECT_TRUE(needsPalette(format(PFD_TYPE_COLORINDEX, 8)));
}

TEST(OpenGLPaletteTest, ColourIndexPaletteStartsWithBlackRedGreenBlue)
{
    PALETTEENTRY system[256];
    // Red rises and green falls with the index, so an entry shows where it came from: entry 4 has
    // red 4, entry 200 has green 255 - 200 = 55.
    for (int i = 0; i < 256; ++i)
        system[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
    LOGPALETTE palette = makePalette(format(PFD_TYPE_COLORINDEX, 8), system, 256);
    EXPECT_EQ(palette.palVersion, 0x300);
    EXPECT_EQ(palette.palNumEntries, 256);
    const BYTE first[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(palette.palPalEntry[i].peRed, first[i][0]);
        EXPECT_EQ(palette.palPalEntry[i].peGreen, first[i][1]);
        EXPECT_EQ(palette.palPalEntry[i].peBlue, first[i][2]);
        EXPECT_EQ(palette.palPalEntry[i].peFlags, PC_NOCOLLAPSE);
    }
    EXPECT_EQ(palette.palPalEntry[4].peRed, 4) << "the rest comes from the system palette";
    EXPECT_EQ(palette.palPalEntry[200].peGreen, 55);
}

// A 3-3-2 format: red in bits 0-2, green in 3-5, blue in 6-7.
TEST(OpenGLPaletteTest, RgbaPaletteIsTheRampOfTheChannelBits)
{
    PIXELFORMATDESCRIPTOR d = format(PFD_TYPE_RGBA, 8);
    d.dwFlags = PFD_NEED_PALETTE;
    d.cRedBits = 3;
    d.cRedShift = 0;
    d.cGreenBits = 3;
    d.cGreenShift = 3;
    d.cBlueBits = 2;
    d.cBlueShift = 6;
    LOGPALETTE palette = makePalette(d, nullptr, 0);
    ASSERT_EQ(palette.palNumEntries, 256);
    struct Case {
        int index;
        BYTE red, green, blue;
    };
    // Each channel is scaled to 0-255 by its own maximum: index 1 is red 1 of 7, 255 / 7 = 36, and
    // 0x40 is blue 1 of 3, 255 / 3 = 85.
    const Case cases[] = {
        {0, 0, 0, 0},          {7, 255, 0, 0}, {0x38, 0, 255, 0}, {0xC0, 0, 0, 255},
        {0xFF, 255, 255, 255}, {1, 36, 0, 0},  {0x40, 0, 0, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(palette.palPalEntry[c.index].peRed, c.red);
        EXPECT_EQ(palette.palPalEntry[c.index].peGreen, c.green);
        EXPECT_EQ(palette.palPalEntry[c.index].peBlue, c.blue);
        EXPECT_EQ(palette.palPalEntry[c.index].peFlags, 0);
    }
}

TEST(OpenGLPaletteTest, SmallFormatsGetTwoToTheColourBitsEntriesAndEmptyChannelsStayBlack)
{
    PIXELFORMATDESCRIPTOR d = format(PFD_TYPE_RGBA, 4);
    d.cRedBits = 4;
    LOGPALETTE palette = makePalette(d, nullptr, 0);
    EXPECT_EQ(palette.palNumEntries, 16);
    EXPECT_EQ(palette.palPalEntry[15].peRed, 255);
    EXPECT_EQ(palette.palPalEntry[15].peGreen, 0) << "a channel without bits is not divided by zero";
    // 24 colour bits stop at 256 entries, not 2 to the 24th.
    EXPECT_EQ(makePalette(format(PFD_TYPE_RGBA, 24), nullptr, 0).palNumEntries, 256);
}

} // namespace
} // namespace tessera::gui
