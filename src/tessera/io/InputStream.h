#pragma once

#include <tessera/io/Stream.h>

#include <cstdint>

namespace tessera::io {

// A source of bytes. Ends and short transfers show in the counts answered, not as exceptions.
class InputStream : public Stream {
    TESSERA_CLASS(Stream, "InputStream")

public:
    // Reads up to n bytes; the number read, 0 at the end.
    virtual std::uint32_t read(void* buffer, std::uint32_t n) = 0;
    // Moves forward by n bytes; the distance actually moved.
    virtual std::uint32_t skip(std::uint32_t n) = 0;
    // The bytes that can still be read.
    virtual std::uint32_t available() = 0;
    // Ends the stream's use of its source.
    virtual bool close() = 0;
};

} // namespace tessera::io
