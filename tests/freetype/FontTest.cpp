/*
 * Builds fonts from copies of installed font files and compares the atlas, the glyph records and
 * the descriptor with what FreeType reads from the same files directly. buildFont takes the path
 * from a scanned folder to a finished font, while Reference opens the face on its own and predicts
 * glyph indices, metrics and cell size. The last tests work without a font file: they construct a
 * Font or a Descriptor by hand, or pass single pixel rows to FontBuilder::convertRow. The others
 * need the DejaVu or Liberation files installed in the folders that FontFolder names.
 */
#include "FontFolder.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontBuilder.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using tessera::Pointer;
using namespace tessera::freetype;

namespace {

// Requests no style, so the style a test later finds in the font's descriptor is not one it asked
// for. The factory is local and gone when the font is used; adopt takes over the reference
// createFont returns without adding another.
Pointer<Font> buildFont(const FontFolder& folder, const char* family, float size, int encoding = 0)
{
    FontFactory factory;
    factory.scan(folder.getName());
    Descriptor descriptor(family, size, size);
    descriptor.encoding = encoding;
    return Pointer<Font>::adopt(factory.createFont(descriptor));
}

// The face read with FreeType directly, with the character map the font building must choose: the first
// whose encoding id is the wanted one, else FreeType's own choice.
class Reference {
public:
    // The size is in pixels and applies to both directions. The query methods use the face
    // unchecked, so the path must name a font that FreeType can open.
    Reference(const std::string& path, int size, int encoding)
    {
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            // Null tells the destructor that there is no face to close.
            face = nullptr;
            return;
        }
        // Only the encoding id is compared, not the platform id, so maps of different platforms
        // can match the same id. The break makes the first of them win.
        for (FT_Int i = 0; i < face->num_charmaps; ++i)
            if (face->charmaps[i]->encoding_id == encoding) {
                FT_Set_Charmap(face, face->charmaps[i]);
                break;
            }
        // Must come before any glyph is loaded, since the metrics are scaled to the size set here.
        FT_Set_Pixel_Sizes(face, size, size);
    }
    ~Reference()
    {
        // The face goes before its library: FT_Done_FreeType also destroys the faces still open,
        // and closing one afterwards would touch freed memory.
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_UInt glyphIndex(FT_ULong code) const { return FT_Get_Char_Index(face, code); }
    // The rendered glyph of a code: width, rows and advance in whole pixels.
    std::tuple<int, int, float> rendered(FT_ULong code) const
    {
        // The face has a single glyph slot that the next load overwrites, so the values are copied
        // out at once. The bitmap size is that of the rendered glyph; the advance is in 1/64
        // pixel, so 960 becomes 15.0.
        FT_Load_Glyph(face, glyphIndex(code), FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        return {int(face->glyph->bitmap.width), int(face->glyph->bitmap.rows),
                float(face->glyph->metrics.horiAdvance) / 64.0f};
    }

    // The cell size and cell count a font of this face must get.
    struct Cells {
        // Widest glyph in whole pixels, rounded up, plus one spare pixel.
        int cellWidth = 0;
        int cellHeight = 0;
        // Distinct glyphs among the codes 0 to 255; all unmapped codes together add one, glyph 0.
        int count = 0;
    };
    // Walks the 256 codes once, collecting glyph indices in a set so that codes sharing a glyph
    // count once, and keeping the largest width and height.
    Cells survey() const
    {
        std::set<FT_UInt> glyphs;
        FT_Pos width = 0, height = 0;
        for (FT_ULong code = 0; code < 256; ++code) {
            FT_UInt glyph = glyphIndex(code);
            glyphs.insert(glyph);
            // A glyph that fails to load still counts as a cell but has no say in the cell size.
            if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
                width = std::max(width, face->glyph->metrics.width);
                height = std::max(height, face->glyph->metrics.height);
            }
        }
        // Metrics are in 1/64 pixel, and adding 63 before the shift rounds up: a width of 1100
        // gives 1163 >> 6 = 18, and the spare pixel makes the cell 19 wide.
        return {int((width + 63) >> 6) + 1, int((height + 63) >> 6) + 1, int(glyphs.size())};
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// One installed font file, with the family to ask for and the style name the built font must
// report.
struct AtlasCase {
    const char* folder;
    const char* file;
    const char* family;
    const char* style;
};

class FontAtlas : public ::testing::TestWithParam<AtlasCase> {};

} // namespace

TEST_P(FontAtlas, HasSixteenCellsPerRowAndOneCellPerDistinctGlyph)
{
    const AtlasCase& c = GetParam();
    FontFolder folder;
    std::string path = folder.copy(c.folder, c.file);
    Pointer<Font> font = buildFont(folder, c.family, 24.0f);
    const Reference::Cells expected = Reference(path, 24, 0).survey();
    // With a single glyph every code would be unmapped, and the checks below would say little.
    ASSERT_GT(expected.count, 1);

    const tessera::graphics::Bitmap& atlas = font->getAtlas();
    std::printf("%s at 24 x 24: %d glyphs, cell %d x %d, atlas %d x %d\n", c.file, expected.count, expected.cellWidth,
                expected.cellHeight, atlas.getWidth(), atlas.getHeight());
    EXPECT_EQ(atlas.getFormat(), tessera::graphics::ALPHA8);
    EXPECT_EQ(atlas.getWidth(), 16 * expected.cellWidth);
    // Rounds up to whole rows of 16 cells: 190 glyphs give 205 / 16 = 12 rows, the last one partly
    // filled.
    EXPECT_EQ(atlas.getHeight(), expected.cellHeight * ((expected.count + 15) / 16));
    // One byte per pixel and no padding at the end of a row.
    EXPECT_EQ(atlas.getRowBytes(), atlas.getWidth());

    EXPECT_EQ(font->getDescriptor().family, c.family);
    EXPECT_EQ(font->getDescriptor().style, c.style);
    EXPECT_EQ(font->getDescriptor().width, 24.0f);
    EXPECT_EQ(font->getName(), tessera::String(c.family) + " " + c.style);

    // Every recorded glyph sits at a cell origin and inside its cell.
    std::set<std::pair<int, int>> usedCells;
    // Codes may share a cell, so origins go into a set, which cannot outgrow the number of
    // distinct glyphs. The lower bound of half that number catches an atlas where most glyphs
    // landed on the same few cells.
    for (int code = 0; code < 256; ++code) {
        const Font::Glyph& glyph = font->getGlyph(std::uint8_t(code));
        // An all-zero record has no cell to check.
        if (glyph.width == 0 && glyph.height == 0 && glyph.advanceX == 0.0f)
            continue;
        EXPECT_EQ(glyph.x % expected.cellWidth, 0) << code;
        EXPECT_EQ(glyph.y % expected.cellHeight, 0) << code;
        EXPECT_LE(glyph.width, expected.cellWidth) << code;
        EXPECT_LE(glyph.height, expected.cellHeight) << code;
        EXPECT_LT(glyph.y, atlas.getHeight()) << code;
        usedCells.insert({glyph.x, glyph.y});
    }
    EXPECT_LE(int(usedCells.size()), expected.count);
    EXPECT_GT(int(usedCells.size()), expected.count / 2);
}

// Family and style are the names stored in the files themselves, which is why the plain DejaVu
// Sans expects "Book" and not "Regular".
INSTANTIATE_TEST_SUITE_P(
    Font, FontAtlas,
    ::testing::Values(AtlasCase{FontFolder::DEJAVU, "DejaVuSans.ttf", "DejaVu Sans", "Book"},
                      AtlasCase{FontFolder::DEJAVU, "DejaVuSerif-Bold.ttf", "DejaVu Serif", "Bold"},
                      AtlasCase{FontFolder::LIBERATION, "LiberationSans-Regular.ttf", "Liberation Sans", "Regular"},
                      AtlasCase{FontFolder::LIBERATION, "LiberationMono-Regular.ttf", "Liberation Mono", "Regular"}));

TEST(Font, GlyphRecordsCarryTheMetricsAndTheInkOfEachCharacter)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 24.0f);

    const Font::Glyph& a = font->getGlyph('A');
    EXPECT_GT(a.width, 10);
    EXPECT_GT(a.height, 10);
    EXPECT_GT(a.advanceX, 10.0f);
    // The letter stands on the baseline with nothing below it, so the distance from baseline to
    // top equals the height of its ink.
    EXPECT_FLOAT_EQ(a.bearingY, float(a.height));

    // The space has an advance but no ink.
    const Font::Glyph& space = font->getGlyph(' ');
    EXPECT_GT(space.advanceX, 0.0f);
    EXPECT_EQ(space.width, 0);

    // The codes the face does not map all share the one cell of the missing glyph.
    Reference reference(FontFolder::DEJAVU + std::string("DejaVuSans.ttf"), 24, 0);
    std::vector<int> unmapped;
    for (int code = 0; code < 256; ++code)
        if (reference.glyphIndex(FT_ULong(code)) == 0)
            unmapped.push_back(code);
    // With fewer entries the loop would compare little more than the first unmapped code with
    // itself.
    ASSERT_GT(unmapped.size(), 2u);
    for (int code : unmapped) {
        EXPECT_EQ(font->getGlyph(std::uint8_t(code)).x, font->getGlyph(std::uint8_t(unmapped[0])).x);
        EXPECT_EQ(font->getGlyph(std::uint8_t(code)).y, font->getGlyph(std::uint8_t(unmapped[0])).y);
    }

    // The glyph's pixels are in its cell of the atlas.
    tessera::graphics::Bitmap& atlas = font->getAtlas();
    const unsigned char* pixels = atlas.lock();
    int ink = 0;
    // A glyph's pixel lies at row a.y + r and column a.x + x of the atlas. Over a quarter of the
    // box must be non-zero: a box of 16 x 18 needs more than 72 such pixels.
    for (int r = 0; r < a.height; ++r)
        for (int x = 0; x < a.width; ++x)
            ink += pixels[(a.y + r) * atlas.getRowBytes() + a.x + x] != 0;
    EXPECT_GT(ink, a.width * a.height / 4);
}

TEST(Font, FullCoverageComesOutAs254)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 24.0f);
    tessera::graphics::Bitmap& atlas = font->getAtlas();
    const unsigned char* pixels = atlas.lock();
    const unsigned char* end = pixels + atlas.getRowBytes() * atlas.getHeight();
    // Gray values are scaled by 255 / 256 and truncated, so full coverage 255 becomes 65025 / 256
    // = 254. The equality asks for at least one fully covered pixel and for none above 254.
    EXPECT_EQ(*std::max_element(pixels, end), 254);
}

// Encoding id 0 is first found in the Macintosh Roman map of these faces, 1 is the Microsoft Unicode map: code
// 0xE9 is E grave in the one and e acute in the other.
TEST(Font, UpperCodesAreLookedUpInTheChosenCharacterMap)
{
    FontFolder folder;
    std::string path = folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    for (int encoding : {0, 1}) {
        Pointer<Font> font = buildFont(folder, "DejaVu Sans", 24.0f, encoding);
        Reference reference(path, 24, encoding);
        // 0x41 is the same letter in both maps; the upper codes are the ones that tell the maps
        // apart.
        for (FT_ULong code : {0x41ul, 0xC9ul, 0xE9ul, 0xFFul}) {
            const Font::Glyph& glyph = font->getGlyph(std::uint8_t(code));
            EXPECT_EQ(std::make_tuple(glyph.width, glyph.height, glyph.advanceX), reference.rendered(code))
                << "encoding " << encoding << " code " << code;
        }
    }
    // Guards the loop above: if both maps gave the same glyph here, a font built with the wrong
    // map could pass for this code.
    EXPECT_NE(Reference(path, 24, 0).glyphIndex(0xE9), Reference(path, 24, 1).glyphIndex(0xE9));
}

TEST(Font, EncodingIsKeptWhenAMapHasItAndOtherwiseZero)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    // Encoding id 1 is the Unicode map of the Microsoft platform, which the face has.
    EXPECT_EQ(buildFont(folder, "DejaVu Sans", 16.0f, 1)->getDescriptor().encoding, 1);
    // No map has this id, so the descriptor reports 0 instead of the requested number, and the
    // font must still have usable glyphs.
    EXPECT_EQ(buildFont(folder, "DejaVu Sans", 16.0f, 12345)->getDescriptor().encoding, 0);
    EXPECT_GT(buildFont(folder, "DejaVu Sans", 16.0f, 12345)->getGlyph('A').width, 0);
}

// Files are opened without sharing, so each thread reads its own copies; FreeType itself is shared.
TEST(Font, BuildsOnSeveralThreadsAtOnceGiveTheSameAtlas)
{
    // Held by pointer so that the vector can grow without copying or moving a folder.
    std::vector<std::unique_ptr<FontFolder>> folders;
    // Folders 0 to 3 belong to the threads, folder 4 to the reference builds.
    for (int t = 0; t < 5; ++t) {
        folders.push_back(std::make_unique<FontFolder>());
        folders.back()->copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
        folders.back()->copy(FontFolder::LIBERATION, "LiberationSans-Regular.ttf");
    }
    // Returns a copy of the pixels because the font that owns the atlas is local to the lambda.
    auto atlasBytes = [&](const FontFolder& folder, const char* family) {
        Pointer<Font> font = buildFont(folder, family, 20.0f);
        tessera::graphics::Bitmap& atlas = font->getAtlas();
        const unsigned char* pixels = atlas.lock();
        return std::vector<unsigned char>(pixels, pixels + atlas.getRowBytes() * atlas.getHeight());
    };
    // The reference atlases are built before any thread starts, so they come from undisturbed
    // builds.
    const std::vector<unsigned char> dejavu = atlasBytes(*folders[4], "DejaVu Sans");
    const std::vector<unsigned char> liberation = atlasBytes(*folders[4], "Liberation Sans");
    // Sized before the threads start; each thread writes only its own element, so no lock is
    // needed.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    // Even threads build DejaVu and odd ones Liberation, three times each. The index is captured
    // by value because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i)
                mismatches[t] +=
                    atlasBytes(*folders[t], t % 2 ? "Liberation Sans" : "DejaVu Sans") != (t % 2 ? liberation : dejavu);
        });
    // Joining comes before the results are read and before the folders are deleted.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(Font, ConstructionZeroesTheRecordsAndSizesTheAtlas)
{
    Descriptor descriptor("Some Family", 12.0f, 14.0f);
    descriptor.style = "Italic";
    // The atlas takes its size from the two numbers, not from the 12 x 14 in the descriptor.
    Pointer<Font> font = Pointer<Font>::adopt(new Font(descriptor, 48, 20));
    EXPECT_EQ(font->getClassName(), "Object:Font");
    EXPECT_EQ(font->getName(), "Some Family Italic");
    EXPECT_EQ(font->getAtlas().getWidth(), 48);
    EXPECT_EQ(font->getAtlas().getHeight(), 20);
    for (int code = 0; code < 256; ++code) {
        const Font::Glyph& glyph = font->getGlyph(std::uint8_t(code));
        EXPECT_EQ(glyph.x + glyph.y + glyph.width + glyph.height, 0);
        EXPECT_EQ(glyph.advanceX + glyph.advanceY + glyph.bearingX + glyph.bearingY, 0.0f);
    }
}

TEST(Descriptor, DefaultsCopyAndName)
{
    Descriptor original;
    EXPECT_EQ(original.family, "");
    EXPECT_EQ(original.style, "regular");
    EXPECT_EQ(original.width, 16.0f);
    EXPECT_EQ(original.height, 16.0f);
    EXPECT_EQ(original.encoding, 0);

    // Each value differs from the default checked above, so a field left out of the copy would
    // show.
    original.family = "Family";
    original.style = "Bold";
    original.width = 24.0f;
    original.height = 30.0f;
    original.encoding = 3;
    original.reserved = 7;
    Descriptor copy(original);
    EXPECT_EQ(copy.family, "Family");
    EXPECT_EQ(copy.style, "Bold");
    EXPECT_EQ(copy.width, 24.0f);
    EXPECT_EQ(copy.height, 30.0f);
    EXPECT_EQ(copy.encoding, 3);
    EXPECT_EQ(copy.reserved, 7);
    EXPECT_EQ(copy.getName(), "Family Bold");
    // The copy counts its own references, starting at one.
    EXPECT_EQ(copy.getReferenceCount(), 1);
}

// Rows of each pixel mode FreeType can hand out, and what the atlas gets.
struct ConversionCase {
    int mode;
    std::vector<std::uint8_t> source;
    // Number of gray levels: with 4, the values of a FT_PIXEL_MODE_GRAY row run from 0 to 3.
    int grays;
    // Its length is also the number of pixels the test asks for.
    std::vector<std::uint8_t> expected;
};

class PixelConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(PixelConversion, MapsEveryModeToEightBitAlpha)
{
    const ConversionCase& c = GetParam();
    // The filler shows which bytes the conversion left alone.
    std::vector<std::uint8_t> target(c.expected.size(), 0xAA);
    FontBuilder::convertRow(c.mode, c.source.data(), target.data(), int(target.size()), c.grays);
    EXPECT_EQ(target, c.expected);
}

// Mono rows are read from the highest bit: 0xA0 is 1010 0000. Gray scales by 255 / grays,
// truncated: 3 of 4 gives 191. Gray2 takes the high pair first and multiplies by 85: 0xE4 holds 3,
// 2, 1, 0. Gray4 takes the low half first and multiplies by 17: 0x4F gives 255, then 68. The odd
// pixel counts in the last two check a row that ends inside a byte.
INSTANTIATE_TEST_SUITE_P(FontBuilder, PixelConversion,
                         ::testing::Values(ConversionCase{FT_PIXEL_MODE_MONO,
                                                          {0xA0, 0x01},
                                                          2,
                                                          {255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
                                           ConversionCase{FT_PIXEL_MODE_GRAY, {255, 128, 1, 0}, 256, {254, 127, 0, 0}},
                                           ConversionCase{FT_PIXEL_MODE_GRAY, {3, 2, 1, 0}, 4, {191, 127, 63, 0}},
                                           ConversionCase{FT_PIXEL_MODE_GRAY2, {0xE4, 0x40}, 4, {255, 170, 85, 0, 85}},
                                           ConversionCase{FT_PIXEL_MODE_GRAY4, {0x4F, 0x0A}, 16, {255, 68, 170}},
                                           // Modes without a conversion copy nothing.
                                           ConversionCase{FT_PIXEL_MODE_LCD, {255, 255, 255}, 256, {0xAA, 0xAA, 0xAA}},
                                           ConversionCase{FT_PIXEL_MODE_BGRA, {255, 255, 255, 255}, 256, {0xAA}}));
