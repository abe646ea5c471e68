#include <tessera/io/Content.h>

#include <tessera/io/InputStream.h>

#include <cstddef>

namespace tessera::io {

Content::~Content()
{
    discard();
}

void Content::discard()
{
    delete[] data;
    data = nullptr;
    length = 0;
}

void Content::load(InputStream* stream)
{
    discard();
    std::uint32_t expected = stream->available();
    // Sized in 64 bits: an available count of 0xFFFFFFFF must not wrap the terminator's place to 0.
    char* buffer = new char[std::size_t(expected) + 1];
    std::uint32_t got = 0;
    while (got < expected) {
        std::uint32_t n = stream->read(buffer + got, expected - got);
        if (n == 0)
            break;
        got += n;
    }
    buffer[got] = 0;
    data = buffer;
    length = got;
}

} // namespace tessera::io
