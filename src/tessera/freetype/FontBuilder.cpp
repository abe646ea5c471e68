#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontBuilder.h>
#include <tessera/freetype/FontPages.h>
#include <tessera/freetype/FreetypeException.h>
#include <tessera/object/Pointer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera::freetype {

namespace {

constexpr int CELLS_PER_ROW = 16;
// Glyph metrics come from the font file: a cell may be at most this many times the pixel size asked for,
// plus what hinting adds at the smallest sizes (a 1-pixel request gives glyphs of up to 5 pixels), and the
// atlas at most this large, whatever the file claims.
constexpr std::int64_t MAXIMUM_CELL_SCALE = 4;
constexpr std::int64_t HINTING_SLACK = 8;
constexpr std::int64_t MAXIMUM_ATLAS_BYTES = 64 << 20;

// The float-to-int conversion of a pixel size, without the undefined cases (NaN, out of range).
FT_UInt pixelSize(float value)
{
    if (!(value >= 1.0f))
        return 0;
    return static_cast<FT_UInt>(std::min(value, 65535.0f));
}

// The sizes FreeType really sets for FT_Set_Pixel_Sizes(width, height): a 0 takes the other side's value.
std::int64_t effectiveSize(FT_UInt side, FT_UInt other)
{
    return std::max<std::int64_t>(side ? side : other, 1);
}

} // namespace

FontBuilder::FontBuilder(const Descriptor& descriptor, io::File& file)
    : descriptor(descriptor), file(file), ownedFace(std::make_unique<FreetypeFace>(file)), face(*ownedFace)
{
    if (!face.isOpen())
        throw FreetypeException();
}

Font* FontBuilder::build()
{
    takeNames();
    chooseCharmap();
    setPixelSize();
    survey();
    if (!sizeAtlas())
        return nullptr;
    Pointer<Font> font = Pointer<Font>::adopt(new Font(descriptor, atlasWidth, atlasHeight));
    renderCells(*font);
    recordGlyphs(*font);
    FontPages::Limits limits;
    limits.maximumWidth = static_cast<std::int32_t>(maximumCellWidth());
    limits.maximumHeight = static_cast<std::int32_t>(maximumCellHeight());
    limits.pageSide = FontPages::pageSideFor(cellWidth, cellHeight, limits.maximumWidth, limits.maximumHeight);
    font->pages = std::make_unique<FontPages>(file, std::move(ownedFace), limits, font->getName());
    font->retain();
    return font.get();
}

void FontBuilder::takeNames()
{
    descriptor.family = face->family_name ? face->family_name : "";
    descriptor.style = face->style_name ? face->style_name : "";
}

// The first character map with the wanted encoding id; without one the face keeps the map FreeType chose.
void FontBuilder::chooseCharmap()
{
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding_id == descriptor.encoding) {
            FT_Set_Charmap(face.get(), face->charmaps[i]);
            return;
        }
    }
    descriptor.encoding = 0;
}

void FontBuilder::setPixelSize()
{
    FT_Set_Pixel_Sizes(face.get(), pixelSize(descriptor.width), pixelSize(descriptor.height));
}

// Numbers the distinct glyph indices of the codes 0-255 in order of first use and measures the largest.
void FontBuilder::survey()
{
    for (FT_ULong code = 0; code < Font::GLYPH_COUNT; ++code) {
        int glyph = static_cast<int>(FT_Get_Char_Index(face.get(), code));
        if (!cellOfGlyph.find(glyph))
            cellOfGlyph.set(glyph, cellCount++);
        if (FT_Load_Glyph(face.get(), glyph, FT_LOAD_DEFAULT) != 0)
            continue;
        maximumWidth = std::max(maximumWidth, face->glyph->metrics.width);
        maximumHeight = std::max(maximumHeight, face->glyph->metrics.height);
    }
    cells.setSize(static_cast<std::uint32_t>(cellCount));
}

// Cells are the largest glyph in whole pixels plus one, sixteen to a row. Metrics come from the font file,
// so a cell far larger than the pixel size asked for, or an atlas beyond a few screens, gives no font.
std::int64_t FontBuilder::maximumCellWidth() const
{
    const FT_UInt askedWidth = pixelSize(descriptor.width);
    const FT_UInt askedHeight = pixelSize(descriptor.height);
    return MAXIMUM_CELL_SCALE * effectiveSize(askedWidth, askedHeight) + HINTING_SLACK;
}

std::int64_t FontBuilder::maximumCellHeight() const
{
    const FT_UInt askedWidth = pixelSize(descriptor.width);
    const FT_UInt askedHeight = pixelSize(descriptor.height);
    return MAXIMUM_CELL_SCALE * effectiveSize(askedHeight, askedWidth) + HINTING_SLACK;
}

bool FontBuilder::sizeAtlas()
{
    std::int64_t width = ((static_cast<std::int64_t>(maximumWidth) + 63) >> 6) + 1;
    std::int64_t height = ((static_cast<std::int64_t>(maximumHeight) + 63) >> 6) + 1;
    std::int64_t rows = (cellCount + CELLS_PER_ROW - 1) / CELLS_PER_ROW;
    if (width > maximumCellWidth() || height > maximumCellHeight())
        return false;
    if (CELLS_PER_ROW * width * height * rows > MAXIMUM_ATLAS_BYTES)
        return false;
    cellWidth = static_cast<std::int32_t>(width);
    cellHeight = static_cast<std::int32_t>(height);
    atlasWidth = CELLS_PER_ROW * cellWidth;
    atlasHeight = cellHeight * static_cast<std::int32_t>(rows);
    return true;
}

void FontBuilder::renderCells(Font& font)
{
    graphics::Bitmap& atlas = font.getAtlas();
    unsigned char* pixels = atlas.lock();
    if (pixels)
        atlas.setLocked(true);
    std::memset(pixels, 0, static_cast<std::size_t>(atlas.getRowBytes()) * static_cast<std::size_t>(atlas.getHeight()));
    for (const auto& node : cellOfGlyph) {
        if (FT_Load_Glyph(face.get(), node.key, FT_LOAD_DEFAULT) != 0)
            continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        copyBitmap(face->glyph->bitmap, node.value, font, cells[static_cast<std::uint32_t>(node.value)]);
    }
    atlas.unlock();
    atlas.setLocked(false);
}

// The glyph's top-left pixel goes to the top-left of its cell. A bitmap larger than its cell is cut at the
// cell's edges so that it never reaches a neighbour or past the atlas.
void FontBuilder::copyBitmap(const FT_Bitmap& bitmap, std::int32_t cell, Font& font, Cell& record)
{
    graphics::Bitmap& atlas = font.getAtlas();
    const int width = std::min(static_cast<int>(bitmap.width), static_cast<int>(cellWidth));
    const int rows = std::min(static_cast<int>(bitmap.rows), static_cast<int>(cellHeight));
    const std::int32_t left = (cell & 15) * cellWidth;
    const std::int32_t top = (cell >> 4) * cellHeight;
    record.rendered = true;
    record.width = width;
    record.rows = rows;
    record.metrics = face->glyph->metrics;
    if (!bitmap.buffer || rows <= 0 || width <= 0)
        return;
    // A negative pitch means the rows are stored bottom first; the pitch still steps one row down.
    const std::uint8_t* source = bitmap.buffer;
    if (bitmap.pitch < 0)
        source -= (static_cast<std::ptrdiff_t>(bitmap.rows) - 1) * bitmap.pitch;
    unsigned char* pixels = atlas.lock();
    for (int r = 0; r < rows; ++r) {
        unsigned char* target = pixels + static_cast<std::size_t>(top + r) * atlas.getRowBytes() + left;
        convertRow(bitmap.pixel_mode, source + static_cast<std::ptrdiff_t>(r) * bitmap.pitch, target, width,
                   bitmap.num_grays);
    }
}

void FontBuilder::convertRow(int pixelMode, const std::uint8_t* source, std::uint8_t* target, int width, int grays)
{
    switch (pixelMode) {
    case FT_PIXEL_MODE_MONO:
        for (int x = 0; x < width; ++x)
            target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        break;
    case FT_PIXEL_MODE_GRAY:
        // A face reporting no gray levels would divide by zero; its bytes are taken as they are.
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(grays > 0 ? std::min(source[x] * 255 / grays, 255) : source[x]);
        break;
    case FT_PIXEL_MODE_GRAY2:
        for (int x = 0; x < width; ++x)
            target[x] = static_cast<std::uint8_t>(((source[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
        break;
    case FT_PIXEL_MODE_GRAY4:
        for (int x = 0; x < width; ++x) {
            std::uint8_t pair = source[x >> 1];
            target[x] = static_cast<std::uint8_t>(((x & 1) ? pair >> 4 : pair & 15) * 17);
        }
        break;
    default:
        break;
    }
}

void FontBuilder::recordGlyphs(Font& font) const
{
    for (FT_ULong code = 0; code < Font::GLYPH_COUNT; ++code) {
        int glyph = static_cast<int>(FT_Get_Char_Index(face.get(), code));
        const int* cell = cellOfGlyph.lookup(glyph);
        if (!cell)
            continue;
        const Cell& record = cells[static_cast<std::uint32_t>(*cell)];
        if (!record.rendered)
            continue;
        Font::Glyph& entry = font.getGlyph(static_cast<std::uint8_t>(code));
        entry.x = (*cell & 15) * cellWidth;
        entry.y = (*cell >> 4) * cellHeight;
        entry.width = record.width;
        entry.height = record.rows;
        entry.advanceX = static_cast<float>(record.metrics.horiAdvance) / 64.0f;
        entry.advanceY = static_cast<float>(record.metrics.vertAdvance) / 64.0f;
        entry.bearingX = static_cast<float>(record.metrics.horiBearingX) / 64.0f;
        entry.bearingY = static_cast<float>(record.metrics.horiBearingY) / 64.0f;
    }
}

} // namespace tessera::freetype
