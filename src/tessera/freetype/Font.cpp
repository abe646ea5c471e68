/*
 * Forwards glyph, kerning and page queries to the font's FontPages, answering an empty value when
 * there is none, and runs FontBuilder to make a font.
 */
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontBuilder.h>
#include <tessera/freetype/FontPages.h>

#include <new>

namespace tessera::freetype {

// Leaves pages null; FontBuilder attaches them last, once the atlas is filled.
Font::Font(const Descriptor& descriptor, std::int32_t width, std::int32_t height)
    : descriptor(descriptor), atlas(graphics::ALPHA8, width, height)
{
}

// Defined here because destroying the unique_ptr needs the complete FontPages, which the header
// only declares.
Font::~Font() = default;

Font::PageGlyph Font::getPageGlyph(char32_t codePoint) const
{
    return pages ? pages->glyph(codePoint) : PageGlyph{};
}

float Font::getKerning(std::uint32_t left, std::uint32_t right) const
{
    return pages ? pages->kerning(left, right) : 0.0f;
}

std::int32_t Font::getPageSide() const
{
    return pages ? pages->getPageSide() : 0;
}

int Font::getPageCount() const
{
    return pages ? pages->getPageCount() : 0;
}

std::uint32_t Font::getPageVersion(int page) const
{
    return pages ? pages->getPageVersion(page) : 0;
}

std::uint32_t Font::readPage(int page, const std::function<void(const graphics::Bitmap&)>& use) const
{
    return pages ? pages->readPage(page, use) : 0;
}

Font* Font::build(const Descriptor& descriptor, io::File& file)
{
    // Running out of memory for a font means it cannot be held: no font, like an atlas too large.
    try {
        // A FreetypeException from the builder's constructor, thrown when the face did not open,
        // passes through to the caller.
        return FontBuilder(descriptor, file).build();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace tessera::freetype
