#pragma once

#include <tessera/container/Array.h>
#include <tessera/container/Map.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/FreetypeFace.h>
#include <tessera/freetype/FreetypeLibrary.h>

#include <cstdint>
#include <memory>

namespace tessera::io {
class File;
}

namespace tessera::freetype {

class Font;

// Renders the glyphs of the character codes 0-255 of one face into a font's atlas, then hands the face
// (and a reference to the file) to the font for the glyphs of other code points. Holds the FreeType lock
// from opening the face to the end of the build, so builds on different threads run one after the other.
class FontBuilder {
public:
    // Opens the face through the file; throws FreetypeException when FreeType cannot.
    FontBuilder(const Descriptor& descriptor, io::File& file);
    FontBuilder(const FontBuilder&) = delete;
    FontBuilder& operator=(const FontBuilder&) = delete;

    // A new font (count 1), or null when the glyph metrics ask for a cell over four times the pixel size
    // (and 8 pixels) or an atlas over 64 MiB.
    Font* build();

    // Converts one row of a FreeType bitmap of the given pixel mode to 8-bit alpha: mono bits to 0/255,
    // gray bytes scaled by 255 / grays, two-bit pairs by 85, four-bit nibbles by 17 (low nibble first).
    // Other modes leave the target as it is.
    static void convertRow(int pixelMode, const std::uint8_t* source, std::uint8_t* target, int width, int grays);

private:
    // What rendering one glyph index gave; the records of every code sharing the index come from it.
    struct Cell {
        bool rendered = false;
        std::int32_t width = 0;
        std::int32_t rows = 0;
        FT_Glyph_Metrics metrics{};
    };

    void takeNames();
    void chooseCharmap();
    void setPixelSize();
    void survey();
    bool sizeAtlas();
    // The largest cell the pixel size allows, glyph metrics being the file's claim.
    std::int64_t maximumCellWidth() const;
    std::int64_t maximumCellHeight() const;
    void renderCells(Font& font);
    void copyBitmap(const FT_Bitmap& bitmap, std::int32_t cell, Font& font, Cell& record);
    void recordGlyphs(Font& font) const;

    Descriptor descriptor;
    io::File& file;
    FreetypeLibrary::Lock lock;
    // Owned until the font takes it over.
    std::unique_ptr<FreetypeFace> ownedFace;
    FreetypeFace& face;

    Map<int, int> cellOfGlyph;
    Array<Cell> cells;
    std::int32_t cellCount = 0;
    FT_Pos maximumWidth = 0;
    FT_Pos maximumHeight = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t atlasWidth = 0;
    std::int32_t atlasHeight = 0;
};

} // namespace tessera::freetype
