#pragma once

#include <tessera/io/FileReadException.h>
#include <tessera/io/InputStream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessera::test {

// An input stream over bytes in memory. It can hand out at most `chunk` bytes per read (as pipes do),
// claim more bytes than it has, or fail with FileReadException once `failAt` bytes have been read.
class MemoryInputStream : public io::InputStream {
public:
    explicit MemoryInputStream(std::vector<unsigned char> bytes) : bytes(std::move(bytes)) {}

    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        if (position >= failAt)
            throw io::FileReadException("read failed");
        const std::size_t count = std::min<std::size_t>({n, chunk, bytes.size() - position});
        if (count)
            std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        return static_cast<std::uint32_t>(count);
    }
    std::uint32_t skip(std::uint32_t n) override
    {
        const std::size_t count = std::min<std::size_t>(n, bytes.size() - position);
        position += count;
        return static_cast<std::uint32_t>(count);
    }
    std::uint32_t available() override { return static_cast<std::uint32_t>(bytes.size() - position) + extraClaimed; }
    bool close() override { return true; }

    std::vector<unsigned char> bytes;
    std::size_t position = 0;
    std::size_t chunk = SIZE_MAX;
    std::size_t failAt = SIZE_MAX;
    std::uint32_t extraClaimed = 0;
};

} // namespace tessera::test
