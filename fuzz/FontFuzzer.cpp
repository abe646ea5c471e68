// libFuzzer target: font files through the font factory and the atlas builder. The first byte chooses the
// pixel size (low six bits, 1 to 64), the wanted encoding (bit 7) and the road (bit 6): with bit 6 the rest
// is written to the one file of a private folder, which the factory scans and builds a font from as the
// demo does; without it the bytes go to the atlas builder straight from memory, many times faster. Every
// font that builds then renders glyphs by code point onto its glyph pages, with kerning between them: a
// few fixed ones and code points taken from the input's own bytes.

#include <tessera/freetype/AtlasFullException.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/freetype/FreetypeException.h>
#include <tessera/object/Pointer.h>

#include "MemoryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A private folder under TESSERA_FUZZ_FOLDER if set, else in memory where it can be: the file is
// rewritten for every input. Never destroyed, so that the exit handler that removes it can still name it
// (a run that is killed leaves it behind).
const std::string& folder()
{
    static const std::string* path = [] {
        const char* base = std::getenv("TESSERA_FUZZ_FOLDER");
        std::string made;
        for (std::string parent : {std::string(base ? base : ""), std::string("/dev/shm"), std::string("/tmp")}) {
            if (parent.empty())
                continue;
            std::string pattern = parent + "/tessera-fuzz-font-XXXXXX";
            if (mkdtemp(pattern.data())) {
                made = pattern;
                break;
            }
        }
        if (made.empty())
            std::abort();
        auto* name = new std::string(made);
        std::atexit([] {
            std::remove((folder() + "/font").c_str());
            rmdir(folder().c_str());
        });
        return name;
    }();
    return *path;
}

void writeFont(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen((folder() + "/font").c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
}

// Every glyph's cell must lie inside the atlas, and every atlas byte must be there to read.
void checkFont(tessera::freetype::Font& font, float pixels)
{
    tessera::graphics::Bitmap& atlas = font.getAtlas();
    const std::int64_t width = atlas.getWidth();
    const std::int64_t height = atlas.getHeight();
    if (width * height > (64 << 20) || width > 16 * (4 * std::int64_t(pixels) + 8))
        std::abort();
    for (int code = 0; code < tessera::freetype::Font::GLYPH_COUNT; ++code) {
        const tessera::freetype::Font::Glyph& glyph = font.getGlyph(static_cast<std::uint8_t>(code));
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 || glyph.x + glyph.width > width ||
            glyph.y + glyph.height > height)
            std::abort();
    }
    const unsigned char* bytes = atlas.lock();
    volatile unsigned sum = 0;
    const std::int64_t total = std::int64_t(atlas.getRowBytes()) * height;
    for (std::int64_t i = 0; i < total; i += 61)
        sum = sum + bytes[i];
    if (total > 0)
        sum = sum + bytes[total - 1];
    atlas.unlock();
}

// Glyphs by code point lie inside their pages, which stay within their bounds; the pages' bytes are there.
void checkPages(tessera::freetype::Font& font, const std::uint8_t* data, std::size_t size)
{
    const std::int64_t side = font.getPageSide();
    if (side < 64 || side > 8192 || (side & (side - 1)) != 0)
        std::abort();
    std::vector<char32_t> codes = {U'A', U'V', 0x416, 0x436, 0x20AC, 0xFFFD, 0x1F600, 0x10FFFD, 0xD800, 0x110000};
    for (std::size_t i = 0; i + 2 < size && codes.size() < 64; i += 3)
        codes.push_back(char32_t(data[i]) | char32_t(data[i + 1]) << 8 | char32_t(data[i + 2] & 0x1F) << 16);
    std::uint32_t previous = 0;
    for (char32_t code : codes) {
        tessera::freetype::Font::PageGlyph glyph;
        try {
            glyph = font.getPageGlyph(code);
        } catch (const tessera::freetype::AtlasFullException&) {
            continue;
        }
        font.getKerning(previous, glyph.index);
        previous = glyph.index;
        if (glyph.page < -1 || glyph.page >= font.getPageCount() ||
            font.getPageCount() > tessera::freetype::Font::MAXIMUM_PAGES)
            std::abort();
        if (glyph.page < 0)
            continue;
        if (glyph.x < 0 || glyph.y < 0 || glyph.width <= 0 || glyph.height <= 0 || glyph.x + glyph.width > side ||
            glyph.y + glyph.height > side)
            std::abort();
    }
    for (int page = 0; page < font.getPageCount(); ++page)
        font.readPage(page, [&](const tessera::graphics::Bitmap& bitmap) {
            if (bitmap.getWidth() != side || bitmap.getHeight() != side)
                std::abort();
            const unsigned char* bytes = const_cast<tessera::graphics::Bitmap&>(bitmap).lock();
            volatile unsigned sum = bytes[0] + bytes[side * side - 1];
            (void)sum;
        });
}

// The factory's road: scan, match, reopen and build.
tessera::freetype::Font* buildThroughTheFactory(const std::uint8_t* data, std::size_t size,
                                                const tessera::freetype::Descriptor& descriptor)
{
    writeFont(data, size);
    static tessera::freetype::FontFactory factory;
    factory.scan(folder().c_str());
    if (factory.getFonts().getCount() == 0)
        return nullptr;
    return factory.createFont(descriptor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const float pixels = float(1 + (data[0] & 63));
    tessera::freetype::Descriptor descriptor("", pixels, pixels);
    descriptor.encoding = data[0] >> 7;
    try {
        tessera::freetype::Font* font = nullptr;
        if (data[0] & 0x40) {
            font = buildThroughTheFactory(data + 1, size - 1, descriptor);
        } else {
            tessera::Pointer<tessera::fuzz::MemoryFile> file =
                tessera::Pointer<tessera::fuzz::MemoryFile>::adopt(new tessera::fuzz::MemoryFile(data + 1, size - 1));
            font = tessera::freetype::Font::build(descriptor, *file);
        }
        if (font) {
            checkFont(*font, pixels);
            checkPages(*font, data + 1, size - 1);
            font->release();
        }
    } catch (const tessera::freetype::FreetypeException&) {
    }
    return 0;
}
