/*
 * Renders glyphs on demand, packs them onto square alpha pages and remembers where each one went.
 * A code point is mapped to a glyph index and the index to a record; a missing record leads
 * through loading, size checks, a place on the last page and the copying of the pixels. One mutex
 * guards the caches and the pages together, so other threads see a record, its pixels and its
 * page's version change as one. Requests that need FreeType take its lock while they hold that
 * mutex.
 */
#include <tessera/freetype/AtlasFullException.h>
#include <tessera/freetype/FontBuilder.h>
#include <tessera/freetype/FontPages.h>
#include <tessera/freetype/FreetypeLibrary.h>

#include <platform/Utf8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tessera::freetype {

namespace {

constexpr std::int64_t SMALLEST_PAGE = 64;
// 8192 x 8192 bytes: the 64 MiB the atlas of codes 0-255 may have.
constexpr std::int64_t LARGEST_PAGE = 8192;
// Bounds all pages of one font together: of the largest pages, at 64 MiB each, four fit.
constexpr std::int64_t MAXIMUM_PAGE_BYTES = 256 << 20;
constexpr std::size_t CACHE_ENTRIES = 65536;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Whole pixels upwards plus one, as the atlas measures its cells.
std::int64_t cellOf(FT_Pos size)
{
    // FreeType measures in 1/64 pixel: 640 is 10 pixels and gives a cell of 11, while 641 is
    // rounded up to 11 pixels and gives 12.
    return ((static_cast<std::int64_t>(size) + 63) >> 6) + 1;
}

} // namespace

std::int32_t FontPages::pageSideFor(std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t maximumWidth,
                                    std::int32_t maximumHeight)
{
    // Widened to 64 bits before the multiplication, so that large cells cannot overflow. Cells of
    // 20 x 30 want 480 and get a side of 512, if the largest glyph needs no more.
    const std::int64_t wanted = std::max({16 * std::int64_t(cellWidth), 16 * std::int64_t(cellHeight),
                                          std::int64_t(maximumWidth), std::int64_t(maximumHeight)});
    std::int64_t side = SMALLEST_PAGE;
    // Stops at 8192 even when more is wanted; render then refuses the glyphs that are larger than
    // a page.
    while (side < wanted && side < LARGEST_PAGE)
        side *= 2;
    return static_cast<std::int32_t>(side);
}

FontPages::FontPages(io::File& file, std::unique_ptr<FreetypeFace> face, const Limits& limits, const String& fontName)
    : file(&file), face(std::move(face)), limits(limits), name(fontName)
{
    // A face without names still has a name in messages.
    if (name == " ")
        name = "font";
    // Code points are Unicode; a face without a Unicode map keeps the one the descriptor chose.
    FT_Select_Charmap(this->face->get(), FT_ENCODING_UNICODE);
    // Settled once here and not changed later, so kerning can test it without taking the mutex.
    kerned = FT_HAS_KERNING(this->face->get());
}

FontPages::~FontPages()
{
    // Closing the face is a FreeType call and needs the lock. The file member is released only
    // after this body, so it outlives the face that reads from it.
    FreetypeLibrary::Lock lock;
    face.reset();
}

int FontPages::getPageBudget() const
{
    // A side of 8192 gives 4 pages and one of 4096 gives 16, unless MAXIMUM_PAGES is lower. The
    // inner max keeps a side of 0 from dividing by zero.
    const std::int64_t bytes = std::int64_t(limits.pageSide) * limits.pageSide;
    return static_cast<int>(
        std::clamp<std::int64_t>(MAXIMUM_PAGE_BYTES / std::max<std::int64_t>(bytes, 1), 1, Font::MAXIMUM_PAGES));
}

Font::PageGlyph FontPages::glyph(char32_t code)
{
    system::Mutex::Lock guard(mutex);
    // Surrogates and values above U+10FFFF are drawn as U+FFFD. The record is returned by value,
    // so no reference into the map leaves the mutex.
    if (!platform::isUnicodeScalar(code))
        code = REPLACEMENT_CHARACTER;
    return glyphOfIndex(indexOf(code), code);
}

std::uint32_t FontPages::indexOf(char32_t code)
{
    auto known = indices.find(code);
    if (known != indices.end())
        return known->second;
    std::uint32_t index = 0;
    {
        FreetypeLibrary::Lock lock;
        // FreeType answers 0 for a code the face does not map, which is the index of its
        // missing-glyph shape; that answer is cached as well.
        index = FT_Get_Char_Index(face->get(), code);
    }
    // Dropping the whole map costs only repeated lookups. The glyph records are not dropped with
    // it, because they say where the pixels lie on the pages.
    if (indices.size() >= CACHE_ENTRIES)
        indices.clear();
    indices.emplace(code, index);
    return index;
}

// A glyph that does not render stands in as the replacement glyph; if that fails too, an empty record.
const Font::PageGlyph& FontPages::glyphOfIndex(std::uint32_t index, char32_t code)
{
    auto known = glyphs.find(index);
    if (known != glyphs.end())
        return known->second;
    Font::PageGlyph entry;
    entry.index = index;
    // The test for index 0 ends the recursion after one step. The copied record carries index 0
    // and its page position, so failing glyphs share one picture. An exception from render leaves
    // before the emplace, so nothing is cached and the next request tries again.
    if (!render(index, code, entry) && index != 0)
        entry = glyphOfIndex(0, code);
    return glyphs.emplace(index, entry).first->second;
}

bool FontPages::render(std::uint32_t index, char32_t code, Font::PageGlyph& entry)
{
    // Held to the end of the method, because the face has one glyph slot that the next load
    // overwrites, and the bitmap is read from it below.
    FreetypeLibrary::Lock lock;
    FT_Face f = face->get();
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0)
        return false;
    // The metrics come from the file: a glyph far beyond the pixel size is refused before FreeType is
    // asked for its bitmap, as the atlas refuses such a font.
    const FT_Glyph_Metrics metrics = f->glyph->metrics;
    if (cellOf(metrics.width) > limits.maximumWidth || cellOf(metrics.height) > limits.maximumHeight)
        throw tooLarge(code, index, cellOf(metrics.width) - 1, cellOf(metrics.height) - 1);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    const std::int64_t width = bitmap.width;
    const std::int64_t rows = bitmap.rows;
    // Checked again on the real bitmap, whose size can differ from the metrics. Keeping it within
    // the page side is what lets place count on an empty page having room.
    if (width + 1 > limits.maximumWidth || rows + 1 > limits.maximumHeight || width > limits.pageSide ||
        rows > limits.pageSide)
        throw tooLarge(code, index, width, rows);
    entry.advanceX = static_cast<float>(metrics.horiAdvance) / 64.0f;
    entry.advanceY = static_cast<float>(metrics.vertAdvance) / 64.0f;
    entry.bearingX = static_cast<float>(metrics.horiBearingX) / 64.0f;
    entry.bearingY = static_cast<float>(metrics.horiBearingY) / 64.0f;
    // A glyph without pixels, such as a space, keeps its advance and takes no room on a page.
    if (width > 0 && rows > 0 && bitmap.buffer) {
        place(static_cast<std::int32_t>(width), static_cast<std::int32_t>(rows), code, index, entry);
        copy(bitmap, pages[static_cast<std::size_t>(entry.page)], entry.x, entry.y, entry.width, entry.height);
    }
    return true;
}

// Glyphs go left to right along the current shelf of the last page, then onto a new shelf below it, then
// onto a new page.
void FontPages::place(std::int32_t width, std::int32_t height, char32_t code, std::uint32_t index,
                      Font::PageGlyph& entry)
{
    const std::int32_t side = limits.pageSide;
    // Moves to the next shelf only after finding room below, so a page refused there is left
    // unchanged. On a side of 64, glyphs 20 wide and 10 high start at x 0, 21 and 42; the fourth
    // would need 63 + 20, so it starts a new shelf at y 11.
    auto fits = [&](Page& page) {
        if (page.x + width > side) {
            if (page.y + page.shelf + height > side)
                return false;
            page.y += page.shelf;
            page.x = 0;
            page.shelf = 0;
        }
        return page.y + height <= side;
    };
    if (pages.empty() || !fits(pages.back())) {
        if (static_cast<int>(pages.size()) >= getPageBudget()) {
            char budget[96];
            std::snprintf(budget, sizeof budget, ": all %d glyph pages of %d x %d pixels are full",
                          static_cast<int>(pages.size()), side, side);
            throw AtlasFullException(describe(code, index, "no room for ") + budget);
        }
        Page page;
        page.bitmap = Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(graphics::ALPHA8, side, side));
        // Cleared because copy writes only each glyph's own rectangle; the free pixels between
        // glyphs must read as transparent.
        std::memset(page.bitmap->lock(), 0, page.bitmap->getPixelBytes());
        page.bitmap->unlock();
        pages.push_back(page);
    }
    Page& page = pages.back();
    entry.page = static_cast<std::int32_t>(pages.size() - 1);
    entry.x = page.x;
    entry.y = page.y;
    entry.width = width;
    entry.height = height;
    page.x += width + 1;
    page.shelf = std::max(page.shelf, height + 1);
    // Raised before copy writes the pixels; the mutex is held across both, so a reader cannot see
    // the new version with the old picture.
    ++page.version;
}

void FontPages::copy(const FT_Bitmap& bitmap, Page& page, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height)
{
    // A negative pitch means the rows are stored bottom first; the pitch still steps one row down.
    const std::uint8_t* source = bitmap.buffer;
    // With 10 rows and a pitch of -16 the source moves 144 bytes forward to the top row, and each
    // row down then goes back 16.
    if (bitmap.pitch < 0)
        source -= (static_cast<std::ptrdiff_t>(bitmap.rows) - 1) * bitmap.pitch;
    unsigned char* pixels = page.bitmap->lock();
    for (std::int32_t r = 0; r < height; ++r)
        FontBuilder::convertRow(bitmap.pixel_mode, source + static_cast<std::ptrdiff_t>(r) * bitmap.pitch,
                                pixels + static_cast<std::size_t>(y + r) * page.bitmap->getRowBytes() + x, width,
                                bitmap.num_grays);
    page.bitmap->unlock();
}

// "Family Style: <what>the glyph of U+20AC (glyph 5)".
String FontPages::describe(char32_t code, std::uint32_t index, const char* what) const
{
    char text[64];
    std::snprintf(text, sizeof text, "the glyph of U+%04X (glyph %u)", static_cast<unsigned>(code), index);
    return name + ": " + what + text;
}

AtlasFullException FontPages::tooLarge(char32_t code, std::uint32_t index, std::int64_t width,
                                       std::int64_t height) const
{
    char size[128];
    std::snprintf(size, sizeof size, " is %lld x %lld pixels, more than the %d x %d a glyph of this font may have",
                  static_cast<long long>(width), static_cast<long long>(height),
                  std::min(limits.maximumWidth, limits.pageSide) - 1,
                  std::min(limits.maximumHeight, limits.pageSide) - 1);
    return AtlasFullException(describe(code, index, "") + size);
}

float FontPages::kerning(std::uint32_t left, std::uint32_t right)
{
    if (!kerned)
        return 0.0f;
    system::Mutex::Lock guard(mutex);
    // The order of a pair matters: left 1 with right 2 gives the key 0x100000002, the reverse
    // 0x200000001.
    const std::uint64_t pair = (static_cast<std::uint64_t>(left) << 32) | right;
    auto known = kernings.find(pair);
    if (known != kernings.end())
        return known->second;
    FT_Vector distance{};
    {
        FreetypeLibrary::Lock lock;
        // A failed lookup counts as no kerning and is cached like other results.
        if (FT_Get_Kerning(face->get(), left, right, FT_KERNING_DEFAULT, &distance) != 0)
            distance = FT_Vector{};
    }
    // A file may claim any distance; the pen moves at most a glyph's largest width either way.
    const float bound = static_cast<float>(limits.maximumWidth);
    const float value = std::clamp(static_cast<float>(distance.x) / 64.0f, -bound, bound);
    if (kernings.size() >= CACHE_ENTRIES)
        kernings.clear();
    kernings.emplace(pair, value);
    return value;
}

int FontPages::getPageCount()
{
    system::Mutex::Lock guard(mutex);
    return static_cast<int>(pages.size());
}

std::uint32_t FontPages::getPageVersion(int page)
{
    system::Mutex::Lock guard(mutex);
    // Pages start at version 1, so 0 stands for a page that does not exist.
    if (page < 0 || page >= static_cast<int>(pages.size()))
        return 0;
    return pages[static_cast<std::size_t>(page)].version;
}

std::uint32_t FontPages::readPage(int page, const std::function<void(const graphics::Bitmap&)>& use)
{
    system::Mutex::Lock guard(mutex);
    if (page < 0 || page >= static_cast<int>(pages.size()))
        return 0;
    const Page& held = pages[static_cast<std::size_t>(page)];
    // Runs under the mutex, so the version returned belongs to the pixels seen, and other threads'
    // glyph requests wait until it is done. Later glyphs are drawn into the same bitmap, so the
    // callback has to take what it needs before it returns.
    use(*held.bitmap);
    return held.version;
}

} // namespace tessera::freetype
