#include "FrameCapture.h"

#include "FileReplacement.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tessera::demo {

namespace {

// Stored deflate blocks hold at most this many bytes.
constexpr std::size_t STORED_BLOCK = 65535;

const std::array<std::uint32_t, 256>& crcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        c = crcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data)
{
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBigEndian(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: needs no compressor, and any PNG reader takes it.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t offset = 0;
    do {
        std::size_t length = std::min(STORED_BLOCK, raw.size() - offset);
        bool last = offset + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(std::uint8_t(length));
        out.push_back(std::uint8_t(length >> 8));
        out.push_back(std::uint8_t(~length));
        out.push_back(std::uint8_t(~length >> 8));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(offset), raw.begin() + std::ptrdiff_t(offset + length));
        offset += length;
    } while (offset < raw.size());
    putBigEndian(out, adler32(raw));
    return out;
}

} // namespace

void FrameCapture::grab(int newWidth, int newHeight)
{
    if (newWidth <= 0 || newHeight <= 0)
        return;
    std::vector<std::uint8_t> bottomUp(std::size_t(newWidth) * newHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, newWidth, newHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom, pictures from the top.
    const std::size_t rowBytes = std::size_t(newWidth) * 3;
    pixels.resize(bottomUp.size());
    for (int y = 0; y < newHeight; ++y)
        std::memcpy(&pixels[std::size_t(y) * rowBytes], &bottomUp[std::size_t(newHeight - 1 - y) * rowBytes], rowBytes);
    width = newWidth;
    height = newHeight;
}

void FrameCapture::setPixels(int newWidth, int newHeight, std::vector<std::uint8_t> rgb)
{
    width = newWidth;
    height = newHeight;
    pixels = std::move(rgb);
}

std::vector<std::uint8_t> FrameCapture::encodePng() const
{
    static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> out(signature, signature + 8);
    std::vector<std::uint8_t> header;
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    putChunk(out, "IHDR", header);

    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        auto row = pixels.begin() + std::ptrdiff_t(std::size_t(y) * rowBytes);
        raw.insert(raw.end(), row, row + std::ptrdiff_t(rowBytes));
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

bool FrameCapture::save(const std::string& path) const
{
    if (!hasFrame() || pixels.size() != std::size_t(width) * height * 3)
        return false;
    std::vector<std::uint8_t> png = encodePng();
    // An earlier screenshot stays whole until the new one is.
    return writeFileReplacing(path, png.data(), png.size());
}

} // namespace tessera::demo
