#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>
#include <tessera/types/String.h>

#include <cstdint>
#include <vector>

namespace tessera::graphics {

// Reads PNG files of every colour type, bit depth and interlace into one bitmap, top row first:
// - grey of 1-8 bits, palette and RGB of 8 bits: RGB8;
// - any of those with a tRNS chunk, grey+alpha and RGBA of 8 bits: RGBA8;
// - every 16-bit type: RGBA16 in the machine's byte order, alpha 65535 where the file has none.
// Sample values are taken as stored: gamma and colour chunks are reported (getColour), not applied.
// Writes RGB8, BGR8, RGBA8 and BGRA8 images as 8-bit RGB or RGBA files.
//
// Limits on what a file may make the reader do, whatever its header claims (failures are
// TranslatorFormatExceptions whose message says what is wrong):
// - at most MAXIMUM_PIXELS pixels, checked on the header before any pixel memory is taken;
// - no more pixel data than the rest of the stream can inflate to (deflate packs at most
//   MAXIMUM_INFLATE_RATIO bytes into one), so that a short file cannot claim a large picture;
// - an ancillary chunk, and what a compressed one (iCCP, zTXt, iTXt) inflates to, at most
//   MAXIMUM_CHUNK_BYTES; at most MAXIMUM_CACHED_CHUNKS text and unknown chunks are kept.
// Broken image data (CRC errors in any chunk, a bad zlib stream or checksum, too little or too much
// data, a file that ends early) and compressed chunks beyond the limit are errors; other faults of
// ancillary chunks (a gamma out of range, a profile that fails the checks, a misplaced chunk) only drop
// that chunk, and the picture is read.
class TranslatorPNG : public io::Translator<Image> {
    TESSERA_CLASS(io::Translator<Image>, "TranslatorPNG")

public:
    // The eight bytes every PNG file starts with.
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 8192 x 8192: an RGBA16 picture of this size takes 512 MiB.
    static constexpr std::uint64_t MAXIMUM_PIXELS = std::uint64_t{1} << 26;
    // Deflate codes a run of 258 bytes in 2 bits at best.
    static constexpr std::uint64_t MAXIMUM_INFLATE_RATIO = 1032;
    // The largest ancillary chunk, and the most a compressed one may inflate to.
    static constexpr std::uint32_t MAXIMUM_CHUNK_BYTES = 8u << 20;
    // Text and unknown chunks kept beyond this many are dropped.
    static constexpr std::uint32_t MAXIMUM_CACHED_CHUNKS = 128;
    // zlib's levels: 0 stores, 9 packs hardest.
    static constexpr int DEFAULT_COMPRESSION_LEVEL = 6;

    // The gamma and colour chunks of the last file read, as libpng reports them (an sRGB chunk also
    // stands for the sRGB gamma and chromaticities).
    struct Colour {
        // Whether the file has a gamma.
        bool hasGamma = false;
        // gAMA: the file's gamma, 0.45455 for a picture encoded for a display gamma of 2.2.
        double gamma = 0.0;
        // Whether the file has chromaticities.
        bool hasChromaticities = false;
        // cHRM: x and y of the white point, then of red, green and blue.
        double chromaticities[8] = {};
        // sRGB: the rendering intent (0 perceptual to 3 absolute colorimetric); -1 without the chunk.
        int srgbIntent = -1;
        // iCCP: the profile's name; empty without the chunk.
        String iccName;
        // iCCP: the profile's bytes, inflated; empty without the chunk.
        std::vector<unsigned char> iccProfile;
    };

    TranslatorPNG() = default;

    Image* read(io::InputStream* stream, int length) override;
    // Writes an RGB8, BGR8, RGBA8 or BGRA8 image; false (after writing some bytes, perhaps) for other
    // formats, an image without pixels, or a stream that takes fewer bytes than it is given. Exceptions
    // of the stream pass through.
    bool write(io::OutputStream* stream, Image* image) override;
    // Whether the eight bytes at the file's position are the PNG signature.
    bool identify(io::File* file) override;

    // Sets the zlib level write uses, clamped to 0-9.
    void setCompressionLevel(int level);
    // The zlib level write uses.
    int getCompressionLevel() const { return compressionLevel; }

    // The colour type of the last file read, as the file gives it: 0 grey, 2 RGB, 3 palette,
    // 4 grey+alpha, 6 RGBA; -1 when no header was read.
    int getColourType() const { return colourType; }
    // The bit depth of the last file read, as the file gives it.
    int getBitDepth() const { return bitDepth; }
    // Whether the last file read was interlaced.
    bool isInterlaced() const { return interlaced; }
    // The gamma and colour chunks of the last file read.
    const Colour& getColour() const { return colour; }

    // The state of one read or write, with libpng's types; it lives in the source file.
    struct Coder;

private:
    int compressionLevel = DEFAULT_COMPRESSION_LEVEL;
    int colourType = -1;
    int bitDepth = 0;
    bool interlaced = false;
    Colour colour;
};

} // namespace tessera::graphics
