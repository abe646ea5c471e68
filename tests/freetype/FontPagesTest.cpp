// Glyphs by code point: rendered onto glyph pages on first use, bounded as the atlas is.
#include "FontFolder.h"
#include "TinyFont.h"

#include <tessera/freetype/AtlasFullException.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using tessera::Pointer;
using namespace tessera::freetype;

namespace {

Pointer<Font> buildFont(const FontFolder& folder, const char* family, float size)
{
    FontFactory factory;
    factory.scan(folder.getName());
    return Pointer<Font>::adopt(factory.createFont(Descriptor(family, size, size)));
}

// The face read with FreeType directly, through its Unicode map.
class UnicodeReference {
public:
    UnicodeReference(const std::string& path, int size)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path.c_str(), 0, &face);
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        FT_Set_Pixel_Sizes(face, size, size);
    }
    ~UnicodeReference()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_UInt index(FT_ULong code) const { return FT_Get_Char_Index(face, code); }
    // Width, rows and advance of the rendered glyph.
    std::tuple<int, int, float> rendered(FT_UInt glyph) const
    {
        FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        return {int(face->glyph->bitmap.width), int(face->glyph->bitmap.rows),
                float(face->glyph->metrics.horiAdvance) / 64.0f};
    }
    float kerning(FT_ULong left, FT_ULong right) const
    {
        FT_Vector distance{};
        FT_Get_Kerning(face, index(left), index(right), FT_KERNING_DEFAULT, &distance);
        return float(distance.x) / 64.0f;
    }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The inked pixels of a page glyph's rectangle.
int inkOf(const Font& font, const Font::PageGlyph& glyph)
{
    int ink = 0;
    font.readPage(glyph.page, [&](const tessera::graphics::Bitmap& page) {
        const unsigned char* pixels = const_cast<tessera::graphics::Bitmap&>(page).lock();
        for (int y = glyph.y; y < glyph.y + glyph.height; ++y)
            for (int x = glyph.x; x < glyph.x + glyph.width; ++x)
                ink += pixels[y * page.getRowBytes() + x] != 0;
    });
    return ink;
}

std::string dejaVuPath()
{
    return FontFolder::DEJAVU + std::string("DejaVuSans.ttf");
}

} // namespace

// Cyrillic, a symbol, a letter of the upper plane and Latin letters come from the face's Unicode map, as
// FreeType renders them, whatever map the descriptor chose for the codes 0-255 (Mac Roman here).
TEST(FontPages, CodePointsOfEveryPlaneGetTheFacesGlyphOnAPage)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 24.0f);
    UnicodeReference reference(dejaVuPath(), 24);
    EXPECT_EQ(font->getPageCount(), 0) << "nothing is rendered before it is asked for";
    const std::int32_t side = font->getPageSide();
    EXPECT_GE(side, 64);
    EXPECT_EQ(side & (side - 1), 0) << "a power of two";

    for (char32_t code : {U'\u0416', U'\u0436', U'\u20AC', U'\u2014', U'\u263A', U'A', U'\u00E9', U'\U0001F600'}) {
        SCOPED_TRACE(std::to_string(std::uint32_t(code)));
        const Font::PageGlyph glyph = font->getPageGlyph(code);
        ASSERT_NE(reference.index(code), 0u) << "the face holds it";
        EXPECT_EQ(glyph.index, reference.index(code));
        EXPECT_EQ(std::make_tuple(glyph.width, glyph.height, glyph.advanceX), reference.rendered(glyph.index));
        ASSERT_EQ(glyph.page, 0);
        EXPECT_LE(glyph.x + glyph.width, side);
        EXPECT_LE(glyph.y + glyph.height, side);
        EXPECT_GT(inkOf(*font, glyph), glyph.width * glyph.height / 8);
    }
    // U+00E9 is e acute in Unicode; code 0xE9 of the Mac Roman atlas is E grave.
    EXPECT_NE(font->getPageGlyph(U'\u00E9').height, font->getGlyph(0xE9).height);

    // Asked again, a glyph is where it was and the page does not change.
    const std::uint32_t version = font->getPageVersion(0);
    const Font::PageGlyph again = font->getPageGlyph(U'\u0416');
    EXPECT_EQ(std::make_tuple(again.x, again.y, again.page),
              std::make_tuple(font->getPageGlyph(U'\u0416').x, font->getPageGlyph(U'\u0416').y, 0));
    EXPECT_EQ(font->getPageVersion(0), version);
    font->getPageGlyph(U'\u0417');
    EXPECT_GT(font->getPageVersion(0), version) << "a new glyph changes its page";
    EXPECT_EQ(font->getPageVersion(1), 0u) << "no such page";
    EXPECT_EQ(font->readPage(5, [](const tessera::graphics::Bitmap&) { ADD_FAILURE() << "no such page"; }), 0u);

    // The space has an advance and no pixels, and takes no room.
    const Font::PageGlyph space = font->getPageGlyph(U' ');
    EXPECT_GT(space.advanceX, 0.0f);
    EXPECT_EQ(space.page, -1);
}

// What the face lacks draws its replacement glyph, glyph 0, which has ink; values that are no code point
// are taken as U+FFFD.
TEST(FontPages, ACodePointTheFaceLacksGetsTheReplacementGlyph)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 24.0f);
    UnicodeReference reference(dejaVuPath(), 24);
    for (char32_t lacking : {U'\U0010FFFD', U'\uE000', U'\U00030000'}) {
        ASSERT_EQ(reference.index(lacking), 0u);
        const Font::PageGlyph glyph = font->getPageGlyph(lacking);
        EXPECT_EQ(glyph.index, 0u);
        EXPECT_EQ(std::make_tuple(glyph.width, glyph.height, glyph.advanceX), reference.rendered(0));
        EXPECT_GT(glyph.advanceX, 0.0f);
        ASSERT_GE(glyph.page, 0) << "drawn, not nothing";
        EXPECT_GT(inkOf(*font, glyph), 0);
    }
    const Font::PageGlyph replacement = font->getPageGlyph(U'\uFFFD');
    for (char32_t invalid : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)})
        EXPECT_EQ(font->getPageGlyph(invalid).index, replacement.index) << std::uint32_t(invalid);
}

// Kerning pairs come from the face: A and V move closer; a monospaced face has none.
TEST(FontPages, KerningIsTheFacesInWholePixels)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    folder.copy(FontFolder::DEJAVU, "DejaVuSansMono.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 40.0f);
    UnicodeReference reference(dejaVuPath(), 40);
    for (const char* pair : {"AV", "To", "LT", "HH"}) {
        const float expected = reference.kerning(FT_ULong(pair[0]), FT_ULong(pair[1]));
        const float kerning =
            font->getKerning(font->getPageGlyph(char32_t(pair[0])).index, font->getPageGlyph(char32_t(pair[1])).index);
        EXPECT_EQ(kerning, expected) << pair;
        EXPECT_EQ(kerning, float(int(kerning))) << "whole pixels";
    }
    EXPECT_LT(font->getKerning(font->getPageGlyph(U'A').index, font->getPageGlyph(U'V').index), -1.0f);
    EXPECT_EQ(font->getKerning(font->getPageGlyph(U'H').index, font->getPageGlyph(U'H').index), 0.0f);

    Pointer<Font> mono = buildFont(folder, "DejaVu Sans Mono", 40.0f);
    EXPECT_EQ(mono->getKerning(mono->getPageGlyph(U'A').index, mono->getPageGlyph(U'V').index), 0.0f);
}

// Hundreds of glyphs fill a page shelf by shelf and go on to the next; none overlaps another.
TEST(FontPages, GlyphsFillPagesWithoutOverlapping)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 40.0f);
    std::vector<Font::PageGlyph> glyphs;
    for (char32_t code = 0x100; code < 0x100 + 1500 && font->getPageCount() < 3; ++code) {
        const Font::PageGlyph glyph = font->getPageGlyph(code);
        if (glyph.page >= 0 && glyph.index != 0)
            glyphs.push_back(glyph);
    }
    ASSERT_GE(font->getPageCount(), 2) << glyphs.size() << " glyphs";
    const std::int32_t side = font->getPageSide();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Font::PageGlyph& a = glyphs[i];
        ASSERT_LE(a.x + a.width, side);
        ASSERT_LE(a.y + a.height, side);
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            const Font::PageGlyph& b = glyphs[j];
            if (a.index == b.index)
                continue;
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            ASSERT_TRUE(apart) << "glyphs " << a.index << " and " << b.index;
        }
    }
    EXPECT_GT(inkOf(*font, glyphs.back()), 0) << "the last glyph, on a later page";
}

struct BoundCase {
    const char* what;
    int extraWidth; // of the extra glyphs, in font units (16 to the em; the font is built at 16 pixels)
    int extraHeight;
    int glyphs;
    const char* message; // a part of the exception's text
};

class PageBounds : public ::testing::TestWithParam<BoundCase> {};

// A font whose codes 0-255 are sane builds; its other glyphs are held to the atlas bound: one larger than
// the bound is refused before FreeType renders it, and when the pages the font may have are full the next
// new glyph is refused. Either way with a message naming the font and the code point, and the glyphs
// already given stay valid.
TEST_P(PageBounds, AGlyphThatCannotBeHeldIsAnAtlasFullException)
{
    const BoundCase& c = GetParam();
    FontFolder folder;
    folder.write("tiny.ttf", TinyFont::make(16, 16, 16, c.glyphs, c.extraWidth, c.extraHeight));
    FontFactory factory;
    factory.scan(folder.getName());
    Pointer<Font> font = Pointer<Font>::adopt(factory.createFont(Descriptor("", 16.0f, 16.0f)));
    ASSERT_TRUE(font);
    const Font::PageGlyph a = font->getPageGlyph(U'A');
    EXPECT_EQ(a.width, 16);
    std::string message;
    int given = 0;
    try {
        for (int i = 0; i < c.glyphs; ++i) {
            font->getPageGlyph(char32_t(TinyFont::EXTRA_FIRST + i));
            ++given;
        }
    } catch (const AtlasFullException& error) {
        message = error.toString().getText();
        EXPECT_EQ(error.getClassName(), "Object:Exception:FreetypeException:AtlasFullException");
    }
    std::printf("%s: %s\n", c.what, message.c_str());
    ASSERT_FALSE(message.empty()) << c.what << ": all " << given << " glyphs were given";
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(TinyFont::EXTRA_FIRST + given));
    EXPECT_NE(message.find(code), std::string::npos) << message;
    EXPECT_LE(font->getPageCount(), Font::MAXIMUM_PAGES);
    EXPECT_EQ(font->getPageGlyph(U'A').x, a.x) << "what was given stays";
    EXPECT_GT(inkOf(*font, font->getPageGlyph(U'A')), 0);
    // Asked again, the refusal is the same: nothing half-made was kept.
    EXPECT_THROW(font->getPageGlyph(char32_t(TinyFont::EXTRA_FIRST + given)), AtlasFullException);
}

INSTANTIATE_TEST_SUITE_P(FontPages, PageBounds,
                         ::testing::Values(BoundCase{"a glyph 600 pixels wide", 600, 10, 1, "more than the"},
                                           BoundCase{"a glyph of 7266 pixels square", 7266, 7266, 1, "more than the"},
                                           // 60-pixel glyphs, 64 to a page of 512: sixteen pages hold 1024 of them.
                                           BoundCase{"more glyphs than sixteen pages hold", 60, 60, 1100,
                                                     "pages of 512 x 512"}));

// Threads that share a font get the same glyphs; each new glyph is rendered once.
TEST(FontPages, ThreadsSharingAFontGetTheSameGlyphs)
{
    FontFolder folder;
    folder.copy(FontFolder::DEJAVU, "DejaVuSans.ttf");
    Pointer<Font> font = buildFont(folder, "DejaVu Sans", 20.0f);
    std::vector<std::vector<std::tuple<int, int, int, std::uint32_t>>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (char32_t code = 0x400; code < 0x500; ++code) {
                const Font::PageGlyph glyph = font->getPageGlyph(t % 2 ? code : char32_t(0x400 + 0x4FF - code));
                font->getKerning(glyph.index, glyph.index);
                seen[std::size_t(t)].emplace_back(glyph.page, glyph.x, glyph.y, glyph.index);
            }
            if (t % 2 == 0)
                std::reverse(seen[std::size_t(t)].begin(), seen[std::size_t(t)].end());
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[std::size_t(t)], seen[0]) << "thread " << t;
}

// A font made without a face has empty page glyphs and no pages.
TEST(FontPages, AFontWithoutAFaceHasNoPages)
{
    Pointer<Font> font = Pointer<Font>::adopt(new Font(Descriptor("Some Family", 12.0f, 12.0f), 16, 16));
    const Font::PageGlyph glyph = font->getPageGlyph(U'\u0416');
    EXPECT_EQ(glyph.page, -1);
    EXPECT_EQ(glyph.advanceX, 0.0f);
    EXPECT_EQ(font->getPageSide(), 0);
    EXPECT_EQ(font->getPageCount(), 0);
    EXPECT_EQ(font->getKerning(1, 2), 0.0f);
}
