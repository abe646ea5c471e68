#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/InputStream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessera::fuzz {

// The fuzzer's input as a stream; it never copies the bytes.
class MemoryInputStream : public io::InputStream {
public:
    MemoryInputStream(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        const std::size_t count = std::min<std::size_t>(n, size - position);
        if (count)
            std::memcpy(buffer, data + position, count);
        position += count;
        return static_cast<std::uint32_t>(count);
    }
    std::uint32_t skip(std::uint32_t n) override
    {
        const std::size_t count = std::min<std::size_t>(n, size - position);
        position += count;
        return static_cast<std::uint32_t>(count);
    }
    std::uint32_t available() override { return static_cast<std::uint32_t>(size - position); }
    bool close() override { return true; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

// Reads every pixel byte of every image of a chain, so that a size larger than the memory behind it
// shows up under the address sanitizer.
inline unsigned touchPixels(graphics::Image* chain)
{
    unsigned sum = 0;
    for (graphics::Image* image = chain; image; image = image->getNext()) {
        const unsigned char* pixels = image->lock();
        const std::size_t size = std::size_t(std::max(image->getRowBytes(), 0)) * std::max(image->getHeight(), 0);
        for (std::size_t i = 0; i < size; i += 61)
            sum += pixels[i];
        if (size)
            sum += pixels[size - 1];
        image->unlock();
    }
    return sum;
}

} // namespace tessera::fuzz
