#pragma once

#include <tessera/io/FileWriteException.h>
#include <tessera/io/OutputStream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessera::test {

// An output stream into memory. It can take at most `room` bytes in all (later writes answer fewer
// bytes than given), or fail with FileWriteException once `failAt` bytes have been written.
class MemoryOutputStream : public io::OutputStream {
public:
    std::uint32_t write(const void* buffer, std::uint32_t n) override
    {
        if (bytes.size() >= failAt)
            throw io::FileWriteException("write failed");
        const std::size_t count = std::min<std::size_t>(n, room - std::min(room, bytes.size()));
        const auto* data = static_cast<const unsigned char*>(buffer);
        bytes.insert(bytes.end(), data, data + count);
        return static_cast<std::uint32_t>(count);
    }
    bool flush() override { return true; }
    bool close() override { return true; }

    std::vector<unsigned char> bytes;
    std::size_t room = SIZE_MAX;
    std::size_t failAt = SIZE_MAX;
};

} // namespace tessera::test
