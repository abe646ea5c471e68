#pragma once

#include <tessera/graphics/Palette.h>
#include <tessera/graphics/PixelFormat.h>
#include <tessera/object/Object.h>
#include <tessera/object/Pointer.h>
#include <tessera/types/String.h>

#include <array>
#include <cstdint>

namespace tessera::graphics {

// A rectangle of pixels in one pixel format: rows of rowBytes bytes packed without padding, the first row
// in memory being the first row of the source file. Images string together through `next` (mipmap
// levels, cube faces); the head owns the rest of the chain.
//
// Pixel access: p = lock(); if p, setLocked(true); use rowBytes x height bytes; unlock(); setLocked(false).
class Image : public Object {
    TESSERA_CLASS(Object, "Image")

public:
    // An image of width x height pixels in format; rowBytes follows from both.
    Image(PixelFormat format, std::int32_t width, std::int32_t height);
    // An image of size (width, height) pixels in format.
    Image(PixelFormat format, const std::array<std::int32_t, 2>& size);
    ~Image() override;

    String getName() const override { return name; }

    // The first byte of the pixels, or null when they cannot be reached.
    virtual unsigned char* lock() = 0;
    // Ends an access begun with lock.
    virtual void unlock() = 0;
    // Copies the palette out; false when the image has none.
    virtual bool getPalette(Palette<unsigned char>& out) = 0;
    // Copies a palette in; false when the image has none.
    virtual bool setPalette(const Palette<unsigned char>& in) = 0;

    // Sets the name getName answers.
    void setName(const String& newName) { name = newName; }
    // The next image of the chain (mipmap level, cube face), or null.
    Image* getNext() const { return next.get(); }
    // Hangs image (retained) behind this one.
    void setNext(Image* image) { next = image; }

    // Width in pixels.
    std::int32_t getWidth() const { return width; }
    // Height in pixels.
    std::int32_t getHeight() const { return height; }
    // Bytes per row.
    std::int32_t getRowBytes() const { return rowBytes; }
    // The pixel format.
    PixelFormat getFormat() const { return format; }
    // Whether a caller marked the pixels as in use.
    bool isLocked() const { return locked; }
    // Marks the pixels as in use or not.
    void setLocked(bool state) { locked = state; }

private:
    String name;
    Pointer<Image> next;
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowBytes;
    PixelFormat format;
    bool locked = false;
};

} // namespace tessera::graphics
