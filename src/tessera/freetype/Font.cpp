#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontBuilder.h>

#include <new>

namespace tessera::freetype {

Font::Font(const Descriptor& descriptor, std::int32_t width, std::int32_t height)
    : descriptor(descriptor), atlas(graphics::ALPHA8, width, height)
{
}

Font* Font::build(const Descriptor& descriptor, io::File& file)
{
    // Running out of memory for a font means it cannot be held: no font, like an atlas too large.
    try {
        return FontBuilder(descriptor, file).build();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace tessera::freetype
