#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>

#include <cstdint>

namespace tessera::graphics {

// Reads uncompressed DirectDraw Surface files: one mipmap chain, or a cube map as one chain ordered level
// by level (all present faces of level 0 in the order +X, -X, +Y, -Y, +Z, -Z, then level 1, ...).
// Compressed formats give images without pixels. Pixels are taken as stored: no swizzling, no flipping.
class TranslatorDDS : public io::Translator<Image> {
    TESSERA_CLASS(io::Translator<Image>, "TranslatorDDS")

public:
    static constexpr std::uint32_t DDS_MAGIC = 0x20534444;
    static constexpr std::uint32_t DDSD_CAPS = 0x1;
    static constexpr std::uint32_t DDSD_HEIGHT = 0x2;
    static constexpr std::uint32_t DDSD_WIDTH = 0x4;
    static constexpr std::uint32_t DDSD_PIXELFORMAT = 0x1000;
    static constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
    static constexpr std::uint32_t DDSCAPS_COMPLEX = 0x8;
    static constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
    static constexpr std::uint32_t DDSCAPS2_CUBEMAP_FACES[6] = {0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    static constexpr int HEADER_SIZE = 128;
    // A side of 2^32 - 1 halves to 1 in 31 steps: no file has more distinct levels than this.
    static constexpr std::uint32_t MAXIMUM_MIP_COUNT = 32;

    TranslatorDDS() = default;

    Image* read(io::InputStream* stream, int length) override;
    bool write(io::OutputStream* /*stream*/, Image* /*image*/) override { return false; }
    bool identify(io::File* file) override;

    PixelFormat getFormat() const { return format; }
    std::uint32_t getWidth() const { return width; }
    std::uint32_t getHeight() const { return height; }
    std::uint32_t getMipCount() const { return mipCount; }

private:
    std::uint32_t field(int offset) const;
    void readHeader();
    void chooseFormat();
    void checkSizes(int chainCount) const;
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
