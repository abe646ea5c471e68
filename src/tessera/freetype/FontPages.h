#pragma once

#include <tessera/freetype/AtlasFullException.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FreetypeFace.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/io/File.h>
#include <tessera/object/Pointer.h>
#include <tessera/system/Mutex.h>
#include <tessera/types/String.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tessera::freetype {

// A font's glyphs by code point: the open face, and the pages its glyphs are rendered onto the first time
// they are asked for, packed shelf by shelf (a row of glyphs as high as its highest, one free pixel
// around each). The caches of glyph indices and kerning pairs are bounded: past 65536 entries they start
// again.
//
// Threads: every operation takes the object's lock and, to call FreeType, the FreeType lock after it
// (never the other way round).
class FontPages {
public:
    // What a font of this pixel size may hold: the page side and the largest glyph, in pixels.
    struct Limits {
        // The side of every page.
        std::int32_t pageSide = 0;
        // The largest glyph cell (the glyph and one free pixel) across.
        std::int32_t maximumWidth = 0;
        // The largest glyph cell down.
        std::int32_t maximumHeight = 0;
    };

    // The page side for cells of cellWidth x cellHeight: room for sixteen by sixteen cells and for the
    // largest glyph, as a power of two from 64 to 8192 (64 MiB).
    static std::int32_t pageSideFor(std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t maximumWidth,
                                    std::int32_t maximumHeight);

    // Takes over the face, its pixel size set, and retains the file it reads; selects the face's Unicode
    // character map if it has one. The caller holds the FreeType lock.
    FontPages(io::File& file, std::unique_ptr<FreetypeFace> face, const Limits& limits, const String& fontName);
    ~FontPages();
    FontPages(const FontPages&) = delete;
    FontPages& operator=(const FontPages&) = delete;

    // Font::getPageGlyph.
    Font::PageGlyph glyph(char32_t code);
    // Font::getKerning.
    float kerning(std::uint32_t left, std::uint32_t right);
    // Font::getPageSide.
    std::int32_t getPageSide() const { return limits.pageSide; }
    // Font::getPageCount.
    int getPageCount();
    // Font::getPageVersion.
    std::uint32_t getPageVersion(int page);
    // Font::readPage.
    std::uint32_t readPage(int page, const std::function<void(const graphics::Bitmap&)>& use);
    // How many pages the font may have: MAXIMUM_PAGES, fewer when that many would pass 256 MiB.
    int getPageBudget() const;

private:
    struct Page {
        Pointer<graphics::Bitmap> bitmap;
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t shelf = 0;
        std::uint32_t version = 1;
    };

    std::uint32_t indexOf(char32_t code);
    const Font::PageGlyph& glyphOfIndex(std::uint32_t index, char32_t code);
    bool render(std::uint32_t index, char32_t code, Font::PageGlyph& entry);
    void place(std::int32_t width, std::int32_t height, char32_t code, std::uint32_t index, Font::PageGlyph& entry);
    void copy(const FT_Bitmap& bitmap, Page& page, std::int32_t x, std::int32_t y, std::int32_t width,
              std::int32_t height);
    String describe(char32_t code, std::uint32_t index, const char* what) const;
    AtlasFullException tooLarge(char32_t code, std::uint32_t index, std::int64_t width, std::int64_t height) const;

    system::Mutex mutex;
    Pointer<io::File> file;
    std::unique_ptr<FreetypeFace> face;
    Limits limits;
    String name;
    bool kerned = false;
    std::unordered_map<char32_t, std::uint32_t> indices;
    std::unordered_map<std::uint32_t, Font::PageGlyph> glyphs;
    std::unordered_map<std::uint64_t, float> kernings;
    std::vector<Page> pages;
};

} // namespace tessera::freetype
