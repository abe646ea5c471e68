#pragma once

#include <tessera/freetype/Descriptor.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/object/Object.h>

#include <cstdint>

namespace tessera::io {
class File;
}

namespace tessera::freetype {

// A font prepared for drawing: the glyphs of the character codes 0-255 rendered once at one pixel size
// into one ALPHA8 atlas (rows from the top, sixteen cells per row), and for every code where its glyph
// lies in the atlas and how far the pen moves. Immutable once built; shared by reference counting.
class Font : public Object {
    TESSERA_CLASS(Object, "Font")

public:
    static constexpr int GLYPH_COUNT = 256;

    // All zero for a character whose glyph failed to load or render.
    struct Glyph {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        float advanceX = 0.0f;
        float advanceY = 0.0f;
        float bearingX = 0.0f;
        float bearingY = 0.0f;
    };

    Font(const Descriptor& descriptor, std::int32_t width, std::int32_t height);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Builds a font for the descriptor from an open font file (count 1, owned by the caller); null when
    // the glyphs would need an atlas too large to hold (a cell over four times the pixel size asked for
    // (and 8 pixels), an atlas over 64 MiB) or memory runs out. Throws FreetypeException when FreeType cannot open the
    // file as a face.
    static Font* build(const Descriptor& descriptor, io::File& file);

    // Family, one blank, style.
    String getName() const override { return descriptor.getName(); }

    const Descriptor& getDescriptor() const { return descriptor; }
    const graphics::Bitmap& getAtlas() const { return atlas; }
    graphics::Bitmap& getAtlas() { return atlas; }
    const Glyph& getGlyph(std::uint8_t code) const { return glyphs[code]; }
    Glyph& getGlyph(std::uint8_t code) { return glyphs[code]; }

private:
    Descriptor descriptor;
    graphics::Bitmap atlas;
    Glyph glyphs[GLYPH_COUNT];
};

} // namespace tessera::freetype
