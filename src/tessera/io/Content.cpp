#include <tessera/io/Content.h>

#include <tessera/io/InputStream.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tessera::io {

namespace {

// Pipes and devices report nothing available, so reading goes on in steps of this size until the stream
// answers 0.
constexpr std::uint32_t STEP = 64 * 1024;

} // namespace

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

void Content::load(InputStream* stream, std::uint32_t limit)
{
    discard();
    std::uint32_t capacity = std::min(stream->available(), limit);
    // Sized in 64 bits: a capacity of 0xFFFFFFFF must not wrap the terminator's place to 0.
    char* buffer = new char[std::size_t(capacity) + 1];
    std::uint32_t got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity == limit)
                break;
            // Most streams end where they said: look for more before growing the buffer.
            char probe[512];
            std::uint32_t n = stream->read(probe, std::min<std::uint32_t>(sizeof probe, limit - got));
            if (n == 0)
                break;
            auto grown = static_cast<std::uint32_t>(std::min<std::uint64_t>(2 * std::uint64_t(capacity) + STEP, limit));
            char* larger = nullptr;
            try {
                larger = new char[std::size_t(grown) + 1];
            } catch (...) {
                delete[] buffer;
                throw;
            }
            std::memcpy(larger, buffer, got);
            std::memcpy(larger + got, probe, n);
            delete[] buffer;
            buffer = larger;
            capacity = grown;
            got += n;
            continue;
        }
        std::uint32_t n = stream->read(buffer + got, capacity - got);
        if (n == 0)
            break;
        got += n;
    }
    buffer[got] = 0;
    data = buffer;
    length = got;
}

} // namespace tessera::io
