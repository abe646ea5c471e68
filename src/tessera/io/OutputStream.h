#pragma once

#include <tessera/io/Stream.h>

#include <cstdint>

namespace tessera::io {

// A destination of bytes.
class OutputStream : public Stream {
    TESSERA_CLASS(Stream, "OutputStream")

public:
    // Writes n bytes; the number written.
    virtual std::uint32_t write(const void* buffer, std::uint32_t n) = 0;
    // Pushes buffered bytes to the destination.
    virtual bool flush() = 0;
    // Ends the stream's use of its destination.
    virtual bool close() = 0;

protected:
    // The byte that ends a line, a line feed.
    std::uint32_t lineEnd = 10;
};

} // namespace tessera::io
