// libFuzzer target: TranslatorPNG::read over arbitrary bytes, and for every 8-bit picture it accepts, a
// write that must read back to the same pixels.

#include "MemoryInputStream.h"

#include <tessera/graphics/Image.h>
#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/io/OutputStream.h>
#include <tessera/io/TranslatorFormatException.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Pictures above this many pixels are skipped: decoding them is a matter of time, not of correctness.
constexpr unsigned long long MAXIMUM_PIXELS = 1u << 18;

// Takes width and height from fixed offsets 16 and 20, where a PNG's IHDR chunk has them after the
// 8-byte signature and the chunk's length and type. Neither signature nor chunk type is checked
// here; input under 24 bytes counts as 0 pixels and so still reaches the translator.
unsigned long long announcedPixels(const std::uint8_t* data, std::size_t size)
{
    if (size < 24)
        return 0;
    auto word = [data](std::size_t at) {
        // PNG integers are big-endian; widening each byte first keeps a shift by 24 out of the
        // sign bit of int.
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
               std::uint32_t(data[at + 3]);
    };
    // Multiplied in 64 bits, since two 32-bit sizes can overflow 32. 512 x 512 gives 262144,
    // exactly the limit, and is still decoded.
    return static_cast<unsigned long long>(word(16)) * word(20);
}

class BytesOutputStream : public tessera::io::OutputStream {
public:
    std::uint32_t write(const void* buffer, std::uint32_t n) override
    {
        const auto* data = static_cast<const std::uint8_t*>(buffer);
        bytes.insert(bytes.end(), data, data + n);
        return n;
    }
    bool flush() override { return true; }
    bool close() override { return true; }

    std::vector<std::uint8_t> bytes;
};

// Copies row bytes times height, so the result stays usable after the unlock.
std::vector<std::uint8_t> pixelsOf(tessera::graphics::Image* image)
{
    const unsigned char* pixels = image->lock();
    std::vector<std::uint8_t> bytes(pixels, pixels + std::size_t(image->getRowBytes()) * image->getHeight());
    image->unlock();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessera::graphics;
    if (announcedPixels(data, size) > MAXIMUM_PIXELS)
        return 0;
    TranslatorPNG translator;
    tessera::fuzz::MemoryInputStream stream(data, size);
    Image* image = nullptr;
    try {
        image = translator.read(&stream, -1);
    } catch (const tessera::io::TranslatorFormatException&) {
        return 0;
    }
    const PixelFormat format = image->getFormat();
    if (image->getNext() || (format != RGB8 && format != RGBA8 && format != RGBA16))
        std::abort();
    volatile unsigned sum = tessera::fuzz::touchPixels(image);
    (void)sum;
    if (format != RGBA16) {
        BytesOutputStream written;
        if (!translator.write(&written, image))
            std::abort();
        // Borrows the vector's memory, so written must stay alive and unchanged while this stream
        // is read.
        tessera::fuzz::MemoryInputStream again(written.bytes.data(), written.bytes.size());
        // Outside the try block: a format exception on the translator's own output escapes and
        // ends the run as a failure.
        Image* back = translator.read(&again, -1);
        if (back->getFormat() != format || pixelsOf(back) != pixelsOf(image))
            std::abort();
        back->release();
    }
    image->release();
    return 0;
}
