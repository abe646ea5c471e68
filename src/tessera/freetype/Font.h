#pragma once

#include <tessera/freetype/Descriptor.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/object/Object.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tessera::io {
class File;
}

namespace tessera::freetype {

class FontPages;

// A font prepared for drawing: the glyphs of the character codes 0-255 rendered once at one pixel size
// into one ALPHA8 atlas (rows from the top, sixteen cells per row), and for every code where its glyph
// lies in the atlas and how far the pen moves. That atlas is immutable once built.
//
// Beside it, any Unicode code point the face holds: getPageGlyph renders a code point's glyph on first
// use into glyph pages, square ALPHA8 bitmaps of getPageSide() pixels (a power of two) filled shelf by
// shelf, and keeps it. Code points are looked up in the face's Unicode character map (the map chosen by
// the descriptor when the face has none); one the face lacks gets the face's replacement glyph, glyph
// index 0 (.notdef). Pages are bounded as the atlas is: a glyph may be at most four times the pixel
// size (and 8 pixels) in each direction, a page at most 64 MiB, and a font has at most MAXIMUM_PAGES
// pages, together at most 256 MiB; a glyph beyond those throws AtlasFullException. Pixels once placed
// never change, so a reader only has to upload what a page's version says is new.
//
// The font keeps its face, and a reference to the file it was built from, open for those later glyphs.
//
// Threads: a font is shared by reference counting; the atlas and the 0-255 records are read-only, and
// getPageGlyph, getKerning and readPage take the font's own lock (then the FreeType lock to render), so
// threads may share a font. The font goes on the thread that releases it last.
class Font : public Object {
    TESSERA_CLASS(Object, "Font")

public:
    // Character codes 0 to 255.
    static constexpr int GLYPH_COUNT = 256;

    // All zero for a character whose glyph failed to load or render.
    struct Glyph {
        // Left edge of the glyph's cell in the atlas.
        std::int32_t x = 0;
        // Top edge of the glyph's cell in the atlas.
        std::int32_t y = 0;
        // Width of the rendered glyph in pixels.
        std::int32_t width = 0;
        // Height of the rendered glyph in pixels.
        std::int32_t height = 0;
        // How far the pen moves right after the glyph.
        float advanceX = 0.0f;
        // How far the pen moves down after the glyph.
        float advanceY = 0.0f;
        // From the pen to the glyph's left edge.
        float bearingX = 0.0f;
        // From the baseline up to the glyph's top edge.
        float bearingY = 0.0f;
    };

    // The most glyph pages a font has.
    static constexpr int MAXIMUM_PAGES = 16;

    // A glyph of a code point, on a glyph page: the Glyph fields, with x and y in its page.
    struct PageGlyph : Glyph {
        // The page that holds the glyph's pixels; -1 for a glyph without any (a space, a glyph that
        // failed to render).
        std::int32_t page = -1;
        // The face's glyph index: 0 is the replacement glyph of a code point the face lacks.
        std::uint32_t index = 0;
    };

    // An empty font with an atlas of width x height; build() fills one. It has no face: its page glyphs
    // are all empty.
    Font(const Descriptor& descriptor, std::int32_t width, std::int32_t height);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Builds a font for the descriptor from an open font file (count 1, owned by the caller); null when
    // the glyphs would need an atlas too large to hold (a cell over four times the pixel size asked for
    // (and 8 pixels), an atlas over 64 MiB) or memory runs out. Throws FreetypeException when FreeType cannot open the
    // file as a face. The font retains the file (a counted object) and reads later glyphs from it.
    static Font* build(const Descriptor& descriptor, io::File& file);

    // Family, one blank, style.
    String getName() const override { return descriptor.getName(); }

    // What the font is: family, style, size, encoding.
    const Descriptor& getDescriptor() const { return descriptor; }
    // The ALPHA8 atlas of all glyphs, rows from the top.
    const graphics::Bitmap& getAtlas() const { return atlas; }
    // The ALPHA8 atlas of all glyphs.
    graphics::Bitmap& getAtlas() { return atlas; }
    // The glyph of a character code.
    const Glyph& getGlyph(std::uint8_t code) const { return glyphs[code]; }
    // The glyph of a character code.
    Glyph& getGlyph(std::uint8_t code) { return glyphs[code]; }

    // The glyph of a Unicode code point, rendered onto a page the first time it is asked for (a value
    // that is no code point gets U+FFFD's glyph). A code point the face lacks answers the replacement
    // glyph (index 0); a glyph that cannot be loaded or rendered answers the replacement glyph too, and
    // an empty record of index 0 when that fails as well. Throws AtlasFullException when the glyph is
    // larger than the bound or a page, or every page the font may have is full.
    PageGlyph getPageGlyph(char32_t codePoint) const;
    // How much closer (negative) or farther the pen moves between two glyphs (face glyph indices) by the
    // face's kerning, in whole pixels; 0 for a face without kerning.
    float getKerning(std::uint32_t left, std::uint32_t right) const;
    // The side of every glyph page in pixels; 0 for a font without a face.
    std::int32_t getPageSide() const;
    // How many pages hold glyphs so far.
    int getPageCount() const;
    // A number that grows whenever glyphs are added to the page; 0 for a page that does not exist.
    std::uint32_t getPageVersion(int page) const;
    // Hands the page (ALPHA8, getPageSide() square, rows from the top) to `use` while no glyph can be
    // added to it, and answers the version the page had; 0, without calling `use`, for no such page.
    std::uint32_t readPage(int page, const std::function<void(const graphics::Bitmap&)>& use) const;

private:
    friend class FontBuilder;

    Descriptor descriptor;
    graphics::Bitmap atlas;
    Glyph glyphs[GLYPH_COUNT];
    // The open face and the glyph pages; null for a font made without a face.
    std::unique_ptr<FontPages> pages;
};

} // namespace tessera::freetype
