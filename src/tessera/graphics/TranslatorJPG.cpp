#include <tessera/graphics/TranslatorJPG.h>

#include <tessera/graphics/Bitmap.h>
#include <tessera/io/File.h>
#include <tessera/io/InputStream.h>
#include <tessera/io/TranslatorFormatException.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace tessera::graphics {

// Source manager first, so that libjpeg's source pointer is also a pointer to the whole record.
struct SourceManager {
    jpeg_source_mgr manager;
    io::InputStream* stream;
    JOCTET* buffer;
    bool startOfFile;
    // The stream has ended: every further refill supplies the same end-of-image marker.
    bool atEnd;
};

// Why a read was refused before or while decoding, beyond what libjpeg itself finds wrong.
enum class Refusal { none, pixels, memory, outOfMemory, scans };

struct TranslatorJPG::Decoder {
    jpeg_decompress_struct info;
    SourceManager source;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    Refusal refusal;
    // An exception thrown by the stream inside a libjpeg callback: kept here, the decoder is unwound by
    // the jump and the exception is rethrown by read().
    std::exception_ptr streamFailure;
    // What a read has created so far; kept here (not in locals) because a jump skips the code that would
    // hand it back.
    Bitmap* bitmap;
    JSAMPROW* rows;
};

namespace {

using Decoder = TranslatorJPG::Decoder;

Decoder* decoderOf(j_common_ptr info)
{
    return static_cast<Decoder*>(info->client_data);
}

[[noreturn]] void fatalError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    Decoder* decoder = decoderOf(info);
    // The memory limit shows as libjpeg's wish for a backing store it does not have.
    if (info->err->msg_code == JERR_NO_BACKING_STORE)
        decoder->refusal = Refusal::memory;
    else if (info->err->msg_code == JERR_OUT_OF_MEMORY)
        decoder->refusal = Refusal::outOfMemory;
    std::longjmp(decoder->jump, 1);
}

[[noreturn]] void refuse(Decoder& decoder, Refusal refusal)
{
    decoder.refusal = refusal;
    std::longjmp(decoder.jump, 1);
}

// Called before every step of reading a multi-scan file; the count of scans is that of the start-of-scan
// markers read so far, so the scan over the limit is refused before it is decoded.
void monitorProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > TranslatorJPG::MAXIMUM_SCANS)
        refuse(*decoderOf(info), Refusal::scans);
}

void initSource(j_decompress_ptr info)
{
    reinterpret_cast<SourceManager*>(info->src)->startOfFile = true;
}

// C++ exceptions must not cross libjpeg's C frames: a stream failure is kept and the decoder unwound by
// the jump, outside the handler.
std::size_t readStream(j_decompress_ptr info, SourceManager* source)
{
    std::int64_t count = 0;
    bool failed = false;
    try {
        count = source->stream->read(source->buffer, TranslatorJPG::INPUT_BUFFER_SIZE);
    } catch (...) {
        decoderOf(reinterpret_cast<j_common_ptr>(info))->streamFailure = std::current_exception();
        failed = true;
    }
    if (failed)
        std::longjmp(decoderOf(reinterpret_cast<j_common_ptr>(info))->jump, 1);
    return count > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(count, TranslatorJPG::INPUT_BUFFER_SIZE)) : 0;
}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    std::size_t count = readStream(info, source);
    if (count == 0) {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        source->atEnd = true;
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        fillInputBuffer(info);
        // Past the end each refill is the two-byte marker again; a long skip there (a marker length
        // read from the supplied bytes) would refill thousands of times only to land on the same
        // byte: keep the parity of the count and stop.
        if (source->atEnd && count > 2)
            count = (count - 1) % 2 + 1;
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= count;
}

void termSource(j_decompress_ptr)
{
}

// The libjpeg part of a read. It holds no object with a destructor, because a fatal error jumps back
// into it; what it creates is kept in the decoder so that read() can free it.
[[gnu::noinline]] bool decode(Decoder& decoder)
{
    jpeg_decompress_struct& info = decoder.info;
    if (setjmp(decoder.jump))
        return false;
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    // The header's size decides what decoding allocates: refuse before any of it.
    if (std::uint64_t{info.image_width} * info.image_height > TranslatorJPG::MAXIMUM_PIXELS)
        refuse(decoder, Refusal::pixels);
    jpeg_start_decompress(&info);

    // The image's 32-bit sizes must hold the whole picture.
    const std::uint64_t rowBytes = std::uint64_t{info.output_width} * info.output_components;
    if (info.output_components != 3 || rowBytes * info.output_height > std::numeric_limits<std::int32_t>::max())
        return false;
    Bitmap* bitmap = decoder.bitmap =
        new Bitmap(RGB8, static_cast<std::int32_t>(info.output_width), static_cast<std::int32_t>(info.output_height));
    unsigned char* pixels = bitmap->lock();
    bitmap->setLocked(true);
    JSAMPROW* rows = decoder.rows = new JSAMPROW[info.output_height];
    for (JDIMENSION i = 0; i < info.output_height; ++i)
        rows[i] = pixels + i * rowBytes;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    bitmap->unlock();
    bitmap->setLocked(false);
    return true;
}

} // namespace

TranslatorJPG::TranslatorJPG() : decoder(std::make_unique<Decoder>())
{
    Decoder& d = *decoder;
    std::memset(&d.info, 0, sizeof d.info);
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = fatalError;
    jpeg_create_decompress(&d.info);
    d.info.client_data = &d;
    d.info.mem->max_memory_to_use = MEMORY_LIMIT;
    d.progress = jpeg_progress_mgr{};
    d.progress.progress_monitor = monitorProgress;
    d.info.progress = &d.progress;
    d.source = SourceManager{};
    d.source.buffer = new JOCTET[INPUT_BUFFER_SIZE];
    d.source.manager.init_source = initSource;
    d.source.manager.fill_input_buffer = fillInputBuffer;
    d.source.manager.skip_input_data = skipInputData;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = termSource;
    d.info.src = &d.source.manager;
}

TranslatorJPG::~TranslatorJPG()
{
    jpeg_destroy_decompress(&decoder->info);
    delete[] decoder->source.buffer;
}

Image* TranslatorJPG::read(io::InputStream* stream, int length)
{
    Decoder& d = *decoder;
    d.source.stream = stream;
    d.source.manager.next_input_byte = nullptr;
    d.source.manager.bytes_in_buffer = 0;
    d.source.atEnd = false;
    d.streamFailure = nullptr;
    d.refusal = Refusal::none;
    d.bitmap = nullptr;
    d.rows = nullptr;

    bool decoded = false;
    try {
        decoded = decode(d);
    } catch (...) {
        abandon();
        throw;
    }
    delete[] std::exchange(d.rows, nullptr);
    if (decoded)
        return std::exchange(d.bitmap, nullptr);

    const std::uint64_t width = d.info.image_width;
    const std::uint64_t height = d.info.image_height;
    abandon();
    if (d.streamFailure)
        std::rethrow_exception(std::exchange(d.streamFailure, nullptr));
    char reason[200];
    switch (d.refusal) {
    case Refusal::none:
        throw io::TranslatorFormatException();
    case Refusal::pixels:
        std::snprintf(reason, sizeof reason,
                      "The JPEG picture is %llu x %llu pixels, more than the %llu pixels a translator decodes.",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                      static_cast<unsigned long long>(MAXIMUM_PIXELS));
        break;
    case Refusal::memory:
        std::snprintf(reason, sizeof reason,
                      "The JPEG picture of %llu x %llu pixels needs more than the %ld bytes of decoder memory a "
                      "translator allows.",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), MEMORY_LIMIT);
        break;
    case Refusal::outOfMemory:
        std::snprintf(reason, sizeof reason, "The JPEG decoder ran out of memory on a picture of %llu x %llu pixels.",
                      static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
        break;
    case Refusal::scans:
        std::snprintf(reason, sizeof reason, "The JPEG data has more than %d scans, the most a translator decodes.",
                      MAXIMUM_SCANS);
        break;
    }
    throw io::TranslatorFormatException(reason);
}

// Frees what a failed read created and resets the decompressor for the next read.
void TranslatorJPG::abandon()
{
    Decoder& d = *decoder;
    delete[] std::exchange(d.rows, nullptr);
    if (Bitmap* bitmap = std::exchange(d.bitmap, nullptr))
        bitmap->release();
    jpeg_abort_decompress(&d.info);
}

bool TranslatorJPG::identify(io::File* file)
{
    try {
        const auto position = file->getPosition();
        unsigned char mark[4] = {};
        file->seek(6, io::SEEK_CURRENT);
        const auto count = file->read(mark, 4);
        file->seek(static_cast<std::int32_t>(position), io::SEEK_BEGIN);
        return count == 4 && std::memcmp(mark, "JFIF", 4) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace tessera::graphics
