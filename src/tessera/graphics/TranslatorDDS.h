#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>

#include <cstdint>

namespace tessera::graphics {

// Reads uncompressed DirectDraw Surface files: one mipmap chain, or a cube map as one chain ordered level
// by level (all present faces of level 0 in the order +X, -X, +Y, -Y, +Z, -Z, then level 1, ...).
// Compressed formats give images without pixels. Pixels are taken as stored: no swizzling, no flipping.
//
// The header alone decides what a read allocates, so it is checked before any pixel is read: the images of
// the file together (every level of every face) may hold at most MAXIMUM_PIXELS, cube faces must be
// square, and the stream must still hold the bytes the header announces. A file that fails is refused with
// a TranslatorFormatException whose message gives the reason.
class TranslatorDDS : public io::Translator<Image> {
    TESSERA_CLASS(io::Translator<Image>, "TranslatorDDS")

public:
    // "DDS " read as a little-endian word.
    static constexpr std::uint32_t DDS_MAGIC = 0x20534444;
    // Header flag: the caps words are valid.
    static constexpr std::uint32_t DDSD_CAPS = 0x1;
    // Header flag: the height is valid.
    static constexpr std::uint32_t DDSD_HEIGHT = 0x2;
    // Header flag: the width is valid.
    static constexpr std::uint32_t DDSD_WIDTH = 0x4;
    // Header flag: the pixel format is valid.
    static constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
    // Header flag: the mipmap count is valid.
    static constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
    // Caps: more than one surface (mipmaps or a cube).
    static constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
    // Caps2: a cube map.
    static constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
    // Caps2: the faces present, +X, -X, +Y, -Y, +Z, -Z.
    static constexpr std::uint32_t DDSCAPS2_CUBEMAP_FACES[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    // Bytes of the magic word and the header.
    static constexpr int HEADER_SIZE = 128;
    // A side of 2^32 - 1 halves to 1 in 31 steps: no file has more distinct levels than this.
    static constexpr std::uint32_t MAXIMUM_MIP_COUNT = 32;
    // The most pixels a file may hold, all levels and faces together: 32 Mi, as much as a 2048 x 2048
    // cube map with all its levels or one 8192 x 4096 picture (128 MiB as BGRA8, 256 MiB as BGRA16).
    static constexpr std::uint64_t MAXIMUM_PIXELS = std::uint64_t{1} << 25;

    TranslatorDDS() = default;

    Image* read(io::InputStream* stream, int length) override;
    // Writing DDS files is not offered: false.
    bool write(io::OutputStream* /*stream*/, Image* /*image*/) override { return false; }
    bool identify(io::File* file) override;

    // The format of the last file read.
    PixelFormat getFormat() const { return format; }
    // The width of the last file read.
    std::uint32_t getWidth() const { return width; }
    // The height of the last file read.
    std::uint32_t getHeight() const { return height; }
    // The mipmap count of the last file read.
    std::uint32_t getMipCount() const { return mipCount; }

private:
    std::uint32_t field(int offset) const;
    void readHeader();
    void chooseFormat();
    void checkSizes(int chainCount, bool cube) const;
    void readFully(unsigned char* buffer, std::int64_t count);
    Image* readChain();
    Image* readCubeMap();

    PixelFormat format = FORMAT_NONE;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipCount = 0;
    unsigned char header[HEADER_SIZE] = {};
    io::InputStream* stream = nullptr;
};

} // namespace tessera::graphics
