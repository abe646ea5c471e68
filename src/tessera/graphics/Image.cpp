#include <tessera/graphics/Image.h>

#include <utility>

namespace tessera::graphics {

Image::Image(PixelFormat format, std::int32_t width, std::int32_t height)
    : width(width), height(height), rowBytes(static_cast<std::int32_t>(std::int64_t{width} * bytesPerPixel(format))),
      format(format)
{
}

Image::Image(PixelFormat format, const std::array<std::int32_t, 2>& size) : Image(format, size[0], size[1])
{
}

// Releases the rest of the chain one image at a time: a long chain (many mipmap levels) must not
// recurse once per image.
Image::~Image()
{
    Pointer<Image> rest = std::move(next);
    while (rest && rest->getReferenceCount() == 1) {
        Pointer<Image> after = std::move(rest->next);
        rest = std::move(after);
    }
}

} // namespace tessera::graphics
