#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontBuilder.h>

namespace tessera::freetype {

Font::Font(const Descriptor& descriptor, std::int32_t width, std::int32_t height)
    : descriptor(descriptor), atlas(graphics::ALPHA8, width, height)
{
}

Font* Font::build(const Descriptor& descriptor, io::File& file)
{
    return FontBuilder(descriptor, file).build();
}

} // namespace tessera::freetype
