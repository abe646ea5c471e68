#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>

#include <cstdint>
#include <memory>

namespace tessera::graphics {

// Decodes JPEG/JFIF files into one RGB8 bitmap, top row first. One decompressor serves every read; after
// a failed read it is reset, so the translator can go on to the next file.
//
// A few header bytes can announce a picture of 65500 x 65500 pixels, or thousands of scans that each pass
// over the whole picture, so a read is bounded before it costs anything: a picture over MAXIMUM_PIXELS is
// refused right after its header, before the decoder allocates; the decoder's own memory is held to
// MEMORY_LIMIT; a file with more than MAXIMUM_SCANS scans is refused when the next scan begins. Each is a
// TranslatorFormatException whose message gives the reason.
class TranslatorJPG : public io::Translator<Image> {
    TESSERA_CLASS(io::Translator<Image>, "TranslatorJPG")

public:
    // Bytes read from the stream at a time.
    static constexpr int INPUT_BUFFER_SIZE = 16384;
    // The largest picture decoded: 32 Mi pixels of any shape (8192 x 4096, a 6000 x 4000 photograph),
    // 96 MiB as RGB8.
    static constexpr std::uint64_t MAXIMUM_PIXELS = std::uint64_t{1} << 25;
    // What libjpeg may allocate for one picture: 128 MiB. Single-scan pictures need a few rows of it; a
    // progressive picture keeps 2 bytes per sample for the whole picture, so a 4:2:0 one (3 bytes a pixel)
    // fits up to MAXIMUM_PIXELS, a 4:4:4 one (6 bytes a pixel) up to about 22 million pixels.
    static constexpr long MEMORY_LIMIT = 128L << 20;
    // The most scans a file may have. Common progressive files have about 10; each scan passes over the
    // whole picture, so this bounds the time of a file that repeats one scan over and over.
    static constexpr int MAXIMUM_SCANS = 100;

    TranslatorJPG();
    ~TranslatorJPG() override;

    TranslatorJPG(const TranslatorJPG&) = delete;
    TranslatorJPG& operator=(const TranslatorJPG&) = delete;

    Image* read(io::InputStream* stream, int length) override;
    // Writing JPEG files is not offered: false.
    bool write(io::OutputStream* /*stream*/, Image* /*image*/) override { return false; }
    bool identify(io::File* file) override;

    // The decompressor, its source and error managers and the jump buffer: libjpeg's types stay out of
    // this header.
    struct Decoder;

private:
    void abandon();

    std::unique_ptr<Decoder> decoder;
};

} // namespace tessera::graphics
