#include <tessera/system/System.h>

#include <platform/Processors.h>

#include <algorithm>
#include <cstdio>

namespace tessera::system {

namespace {

// Counts the bytes that really went out, so that a short write is not reported as nothing written.
std::uint32_t writeTo(std::FILE* stream, const void* buffer, std::uint32_t n)
{
    return static_cast<std::uint32_t>(std::fwrite(buffer, 1, n, stream));
}

} // namespace

// Counts the bytes really read: a short tail at the end of the input is not thrown away as 0.
std::uint32_t System::StandardInputStream::read(void* buffer, std::uint32_t n)
{
    return static_cast<std::uint32_t>(std::fread(buffer, 1, n, stdin));
}

std::uint32_t System::StandardInputStream::skip(std::uint32_t n)
{
    // long may be 32 bits: a long skip goes in steps that fit it.
    constexpr std::uint32_t LARGEST_STEP = 0x7FFFFFFF;
    std::uint32_t skipped = 0;
    while (skipped < n) {
        const std::uint32_t step = std::min(n - skipped, LARGEST_STEP);
        if (std::fseek(stdin, static_cast<long>(step), SEEK_CUR) != 0)
            break;
        skipped += step;
    }
    return skipped;
}

std::uint32_t System::StandardOutputStream::write(const void* buffer, std::uint32_t n)
{
    return writeTo(stdout, buffer, n);
}

bool System::StandardOutputStream::flush()
{
    std::fflush(stdout);
    return true;
}

std::uint32_t System::StandardErrorStream::write(const void* buffer, std::uint32_t n)
{
    return writeTo(stderr, buffer, n);
}

bool System::StandardErrorStream::flush()
{
    std::fflush(stderr);
    return true;
}

System::StandardInputStream& System::in()
{
    static StandardInputStream stream;
    return stream;
}

System::StandardOutputStream& System::out()
{
    static StandardOutputStream stream;
    return stream;
}

System::StandardErrorStream& System::err()
{
    static StandardErrorStream stream;
    return stream;
}

std::uint32_t System::availableProcessors()
{
    return platform::availableProcessors();
}

} // namespace tessera::system
