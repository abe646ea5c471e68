#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>

#include <memory>

namespace tessera::graphics {

// Decodes JPEG/JFIF files into one RGB8 bitmap, top row first. One decompressor serves every read; after
// a failed read it is reset, so the translator can go on to the next file.
class TranslatorJPG : public io::Translator<Image> {
    TESSERA_CLASS(io::Translator<Image>, "TranslatorJPG")

public:
    // Bytes read from the stream at a time.
    static constexpr int INPUT_BUFFER_SIZE = 16384;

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
