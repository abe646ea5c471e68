/*
 * Keeps an image's pixels in one heap block, sized from the row bytes and height the base class
 * computes, with a reference-counted palette beside it for INDEX8. The palette calls copy whole
 * tables and fail when no palette was created.
 */
#include <tessera/graphics/Bitmap.h>

#include <cstring>

namespace tessera::graphics {

namespace {

std::size_t pixelMemory(std::int32_t rowBytes, std::int32_t height)
{
    // A zero-length block still has a non-null address, so lock answers non-null even for a format
    // without a pixel size.
    if (rowBytes <= 0 || height <= 0)
        return 0;
    // Widened before multiplying: 40000 x 60000 gives 2,400,000,000, past the signed 32-bit range.
    return static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
}

} // namespace

Bitmap::Bitmap(PixelFormat format, std::int32_t width, std::int32_t height)
    : Image(format, width, height), pixelBytes(pixelMemory(getRowBytes(), getHeight()))
{
    pixels = new unsigned char[pixelBytes];
    if (format == INDEX8)
        palette = new Palette<unsigned char>();
}

Bitmap::Bitmap(PixelFormat format, const std::array<std::int32_t, 2>& size) : Bitmap(format, size[0], size[1])
{
}

Bitmap::~Bitmap()
{
    delete[] pixels;
    if (palette)
        palette->release();
}

bool Bitmap::getPalette(Palette<unsigned char>& out)
{
    if (!palette)
        return false;
    std::memcpy(out.entries, palette->entries, sizeof out.entries);
    return true;
}

bool Bitmap::setPalette(const Palette<unsigned char>& in)
{
    if (!palette)
        return false;
    std::memcpy(palette->entries, in.entries, sizeof in.entries);
    return true;
}

bool Bitmap::copyPalette(Image* source)
{
    if (getFormat() != INDEX8 || !source || source->getFormat() != INDEX8)
        return false;
    Palette<unsigned char> copy;
    source->getPalette(copy);
    return setPalette(copy);
}

} // namespace tessera::graphics
