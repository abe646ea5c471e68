#pragma once

#include <tessera/graphics/Image.h>

#include <cstddef>

namespace tessera::graphics {

// An image that owns its pixels (rowBytes x height bytes, not cleared) and, for INDEX8, a palette.
class Bitmap : public Image {
    TESSERA_CLASS(Image, "Bitmap")

public:
    // A bitmap with pixels of its own, not cleared, and for INDEX8 a palette.
    Bitmap(PixelFormat format, std::int32_t width, std::int32_t height);
    // A bitmap of size (width, height).
    Bitmap(PixelFormat format, const std::array<std::int32_t, 2>& size);
    ~Bitmap() override;

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    // The bitmap's own pixels.
    unsigned char* lock() override { return pixels; }
    // Nothing to do: the pixels stay where they are.
    void unlock() override {}
    // Copies the palette out; false without one.
    bool getPalette(Palette<unsigned char>& out) override;
    // Copies a palette in; false without one.
    bool setPalette(const Palette<unsigned char>& in) override;

    // Copies the palette of an INDEX8 source into this INDEX8 bitmap; false (nothing changed) otherwise.
    bool copyPalette(Image* source);

    // Bytes of pixel memory: rowBytes x height, 0 for formats without a pixel size.
    std::size_t getPixelBytes() const { return pixelBytes; }

private:
    Palette<unsigned char>* palette = nullptr;
    unsigned char* pixels = nullptr;
    std::size_t pixelBytes = 0;
};

} // namespace tessera::graphics
