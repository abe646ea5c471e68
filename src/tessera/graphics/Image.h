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
    Image(PixelFormat format, std::int32_t width, std::int32_t height);
    Image(PixelFormat format, const std::array<std::int32_t, 2>& size);
    ~Image() override;

    String getName() const override { return name; }

    virtual unsigned char* lock() = 0;
    virtual void unlock() = 0;
    virtual bool getPalette(Palette<unsigned char>& out) = 0;
    virtual bool setPalette(const Palette<unsigned char>& in) = 0;

    void setName(const String& newName) { name = newName; }
    Image* getNext() const { return next.get(); }
    void setNext(Image* image) { next = image; }

    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }
    std::int32_t getRowBytes() const { return rowBytes; }
    PixelFormat getFormat() const { return format; }
    bool isLocked() const { return locked; }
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
