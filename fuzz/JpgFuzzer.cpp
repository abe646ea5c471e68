// libFuzzer target: TranslatorJPG::read over arbitrary bytes, with one translator kept across inputs so
// that every failure must leave it usable for the next one.

#include "MemoryInputStream.h"

#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/io/TranslatorFormatException.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>

namespace {

// Pictures above this many pixels are skipped: a few header bytes can announce 65500 x 65500, and
// decoding that is a matter of time and memory, not of correctness.
constexpr unsigned long long MAXIMUM_PIXELS = 1u << 16;

struct Peek {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

[[noreturn]] void peekFailed(j_common_ptr info)
{
    std::longjmp(static_cast<Peek*>(info->client_data)->jump, 1);
}

void quiet(j_common_ptr)
{
}

// The size the header announces, or 0 when libjpeg cannot read a header from the bytes.
unsigned long long announcedPixels(const std::uint8_t* data, std::size_t size)
{
    jpeg_decompress_struct info;
    Peek peek;
    info.err = jpeg_std_error(&peek.errors);
    peek.errors.error_exit = peekFailed;
    peek.errors.output_message = quiet;
    jpeg_create_decompress(&info);
    info.client_data = &peek;
    unsigned long long pixels = 0;
    if (setjmp(peek.jump) == 0) {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
            pixels = static_cast<unsigned long long>(info.image_width) * info.image_height;
    }
    jpeg_destroy_decompress(&info);
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (announcedPixels(data, size) > MAXIMUM_PIXELS)
        return 0;
    static tessera::graphics::TranslatorJPG translator;
    tessera::fuzz::MemoryInputStream stream(data, size);
    try {
        tessera::graphics::Image* image = translator.read(&stream, -1);
        if (!image || image->getNext() || image->getFormat() != tessera::graphics::RGB8)
            std::abort();
        volatile unsigned sum = tessera::fuzz::touchPixels(image);
        (void)sum;
        image->release();
    } catch (const tessera::io::TranslatorFormatException&) {
    }
    return 0;
}
