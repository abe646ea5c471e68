/*
 * Reads PNG data into a bitmap and writes 8-bit RGB and RGBA images as PNG through libpng, with
 * the translator's streams as source and sink. A read or write builds a Coder on its stack,
 * registers it as libpng's error and I/O pointer, and runs decode() or encode(), which hold the
 * setjmp point. The callbacks find the Coder again through libpng, record there what went wrong
 * and jump back; read() then turns the record into an exception, while write() answers false or
 * rethrows the stream's exception. The order inside decode() matters: header, size check,
 * conversions, update of the info, and only then pixel memory.
 */
#include <tessera/graphics/TranslatorPNG.h>

#include <tessera/graphics/Bitmap.h>
#include <tessera/io/File.h>
#include <tessera/io/InputStream.h>
#include <tessera/io/OutputStream.h>
#include <tessera/io/TranslatorFormatException.h>

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace tessera::graphics {

// Everything a read or write creates is kept here rather than in locals: libpng reports errors by a
// jump back to the setjmp point, past any destructor.
struct TranslatorPNG::Coder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Set before the libpng struct is created: it picks the matching destroy function in the
    // destructor and makes warned() ignore warnings.
    bool writing = false;
    io::InputStream* input = nullptr;
    io::OutputStream* output = nullptr;
    // An exception of the stream: kept while libpng unwinds, rethrown afterwards.
    std::exception_ptr streamFailure;
    // The stream took fewer bytes than it was given.
    bool shortWrite = false;
    // An empty string means that no reason has been recorded yet; failed() keeps the first one it
    // finds here.
    char reason[320] = {};
    // libpng's last warning and the chunk it was about: the detail of an error that follows in that chunk.
    char warning[160] = {};
    png_uint_32 warningChunk = 0;
    Bitmap* bitmap = nullptr;
    // Pointers into the locked pixels, one per row; the array is owned here, the pixels are not.
    png_bytep* rows = nullptr;
    // The file's header, before any conversion; colour type -1 until it has been read.
    int colourType = -1;
    int bitDepth = 0;
    bool interlaced = false;

    // Also runs for a half-built coder, when png or info is still null, and after a jump or an
    // exception. A bitmap still held here belongs to a failed read; read() takes a finished one
    // out first.
    ~Coder()
    {
        if (writing)
            png_destroy_write_struct(&png, &info);
        else
            png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        if (bitmap)
            bitmap->release();
    }
};

namespace {

using Coder = TranslatorPNG::Coder;

Coder& coderOf(png_structp png)
{
    // The error pointer is the Coder passed at creation, so this works even before the read or
    // write function is set.
    return *static_cast<Coder*>(png_get_error_ptr(png));
}

// The chunk's name as libpng writes it in front of its messages, "IHDR: "; empty before the first chunk.
void chunkPrefix(png_uint_32 chunk, char (&prefix)[7])
{
    prefix[0] = 0;
    if (chunk)
        std::snprintf(prefix, sizeof prefix, "%c%c%c%c: ", char(chunk >> 24), char(chunk >> 16), char(chunk >> 8),
                      char(chunk));
}

// libpng's error callback, also called by the stream callbacks. It must not return, since libpng
// cannot continue after an error. "the file ends early" during IDAT becomes "IDAT: the file ends
// early", while a text that already starts with "IDAT: " gets no second prefix. An earlier warning
// is appended in brackets if it concerned the same chunk and says something else.
[[noreturn]] void failed(png_structp png, png_const_charp message)
{
    Coder& coder = coderOf(png);
    if (!coder.reason[0]) {
        const char* text = message ? message : "libpng failed";
        const png_uint_32 chunk = png_get_io_chunk_type(png);
        char prefix[7];
        chunkPrefix(chunk, prefix);
        const bool named = prefix[0] && std::strncmp(text, prefix, 6) == 0;
        const bool detail = coder.warning[0] && coder.warningChunk == chunk && std::strcmp(coder.warning, text) != 0;
        std::snprintf(coder.reason, sizeof coder.reason, "%s%s%s%s%s", named ? "" : prefix, text, detail ? " (" : "",
                      detail ? coder.warning : "", detail ? ")" : "");
    }
    png_longjmp(png, 1);
}

// Packs a name with its first letter in the highest byte, the form png_get_io_chunk_type()
// answers: "IDAT" gives 0x49444154. The step through uint8_t keeps a negative char from spreading
// its sign over the other bytes.
constexpr png_uint_32 chunkName(const char (&name)[5])
{
    return png_uint_32(std::uint8_t(name[0])) << 24 | png_uint_32(std::uint8_t(name[1])) << 16 |
           png_uint_32(std::uint8_t(name[2])) << 8 | png_uint_32(std::uint8_t(name[3]));
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// libpng only warns about some faults that break the picture or would cost unbounded memory: trouble
// in the image data's zlib stream once all rows are in (a bad checksum, data beyond the last row), a
// chunk beyond the size limit (it would be allocated whole), and compressed chunks that do not inflate
// cleanly within the limit (bombs among them). Those are refused like the faults it calls errors. Its
// other warnings are about the contents of an ancillary chunk, which it then drops.
bool serious(png_structp png, const char* message)
{
    // Tested before the chunk type, because a size complaint is refused in whatever chunk it
    // arises.
    if (std::strstr(message, "chunk data is too large") || std::strstr(message, "exceeds application limits"))
        return true;
    const png_uint_32 chunk = png_get_io_chunk_type(png);
    if (chunk == chunkName("IDAT"))
        return true;
    if (chunk != chunkName("iCCP") && chunk != chunkName("zTXt") && chunk != chunkName("iTXt"))
        return false;
    // The chunk's name and ": " come first.
    const char* text = std::strlen(message) > 6 ? message + 6 : message;
    // The list names the harmless complaints, so a text it does not know counts as serious. "iCCP:
    // bad keyword" is cut to "bad keyword", matches and is tolerated; an inflate error matches no
    // entry and ends the read.
    static constexpr const char* contents[] = {"profile '",         "too short",         "out of place",
                                               "bad keyword",       "too many profiles", "bad compression",
                                               "no space in chunk", "duplicate"};
    return std::none_of(std::begin(contents), std::end(contents),
                        [text](const char* complaint) { return startsWith(text, complaint); });
}

void warned(png_structp png, png_const_charp message)
{
    Coder& coder = coderOf(png);
    if (!message || coder.writing)
        return;
    // failed() does not return, so a serious warning becomes the error itself and is not stored
    // below as a detail.
    if (serious(png, message))
        failed(png, message);
    // Copied through "%s" so that a percent sign in the message is not taken for a conversion;
    // longer texts are cut to 159 characters.
    std::snprintf(coder.warning, sizeof coder.warning, "%s", message);
    coder.warningChunk = png_get_io_chunk_type(png);
}

// libpng takes a return from this callback to mean that all the bytes are there, so short reads
// are repeated until size is reached and anything less ends in failed().
void readData(png_structp png, png_bytep data, png_size_t size)
{
    Coder& coder = coderOf(png);
    bool ended = false;
    try {
        while (size > 0) {
            // The stream counts in 32 bits and libpng in size_t, so a larger request is split into
            // pieces of at most 1 GiB.
            const auto wanted = static_cast<std::uint32_t>(std::min<png_size_t>(size, 1u << 30));
            // The cap keeps data and size right if the stream reports more than was asked; without
            // it size could wrap below zero.
            const std::uint32_t got = std::min(coder.input->read(data, wanted), wanted);
            if (got == 0) {
                ended = true;
                break;
            }
            data += got;
            size -= got;
        }
    } catch (...) {
        coder.streamFailure = std::current_exception();
    }
    // The jump is made here, outside the try block and its handler, so that it does not leave a
    // C++ exception half handled.
    if (coder.streamFailure)
        failed(png, "the stream failed");
    if (ended)
        failed(png, "the file ends early");
}

void writeData(png_structp png, png_bytep data, png_size_t size)
{
    Coder& coder = coderOf(png);
    try {
        while (size > 0) {
            const auto given = static_cast<std::uint32_t>(std::min<png_size_t>(size, 1u << 30));
            const std::uint32_t taken = coder.output->write(data, given);
            // Zero would repeat the loop forever, and a count above the one given would wrap size.
            if (taken == 0 || taken > given) {
                coder.shortWrite = true;
                break;
            }
            data += taken;
            size -= taken;
        }
    } catch (...) {
        coder.streamFailure = std::current_exception();
    }
    if (coder.streamFailure || coder.shortWrite)
        failed(png, "the stream did not take the bytes");
}

// Empty but needed: given a null flush function, libpng falls back to its own, which treats the
// I/O pointer as a FILE.
void flushData(png_structp)
{
}

// Refuses for a reason of our own, without a chunk prefix. It jumps to the setjmp point of
// decode(), so it may be called only while decode() is running. The values go to snprintf
// unchecked and must match the format exactly, hence the casts at the callers.
[[noreturn]] void reject(Coder& coder, const char* format, auto... values)
{
    std::snprintf(coder.reason, sizeof coder.reason, format, values...);
    png_longjmp(coder.png, 1);
}

// Chooses the conversions to the image's format; answers the format.
PixelFormat convert(png_structp png, png_infop info)
{
    // Type, depth and transparency are those stored in the file; the calls below request
    // conversions that take effect at png_read_update_info(). A 4-bit palette picture with tRNS
    // becomes RGBA8, a 2-bit grey one without it RGB8, and a 16-bit grey one RGBA16.
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool alpha = transparency || (type & PNG_COLOR_MASK_ALPHA) != 0;
    if (depth == 16) {
        // There is no three-channel 16-bit result here, so opaque 16-bit pictures get a fully
        // opaque alpha channel.
        if (!alpha)
            png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
        // PNG stores 16-bit samples with the high byte first; the swap gives them the machine's
        // order.
        if constexpr (std::endian::native == std::endian::little)
            png_set_swap(png);
        return RGBA16;
    }
    return alpha ? RGBA8 : RGB8;
}

void readColour(png_structp png, png_infop info, TranslatorPNG::Colour& colour)
{
    // Cleared first, so a chunk the file lacks leaves its defaults and not the values of the
    // previous file.
    colour = {};
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma)) {
        colour.hasGamma = true;
        // libpng's fixed-point values count in units of 1/100000: a stored 45455 is a gamma of
        // 0.45455.
        colour.gamma = gamma / 100000.0;
    }
    png_fixed_point points[8] = {};
    // The order is x and y of the white point, then of red, green and blue.
    if (png_get_cHRM_fixed(png, info, &points[0], &points[1], &points[2], &points[3], &points[4], &points[5],
                           &points[6], &points[7])) {
        colour.hasChromaticities = true;
        for (int i = 0; i < 8; ++i)
            colour.chromaticities[i] = points[i] / 100000.0;
    }
    int intent = 0;
    if (png_get_sRGB(png, info, &intent))
        colour.srgbIntent = intent;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    // The name and profile belong to the info struct and go away with the Coder, so readColour()
    // must run before that.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile) {
        colour.iccName = name ? name : "";
        colour.iccProfile.assign(profile, profile + length);
    }
}

void limit(png_structp png)
{
    // Opens libpng's own limits on the sides as far as the format allows, leaving the decision to
    // checkSize(), which counts pixels: a very wide but low picture may pass.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, TranslatorPNG::MAXIMUM_CHUNK_BYTES);
    png_set_chunk_cache_max(png, TranslatorPNG::MAXIMUM_CACHED_CHUNKS);
    // A checksum error ends the read in ancillary chunks too, where libpng would by default warn
    // and drop the chunk.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
}

// Rejects sizes beyond the pixel budget and pixel data the rest of the stream cannot hold, before any
// pixel memory is taken.
void checkSize(Coder& coder)
{
    // Each side is below 2^31, so the product cannot overflow 64 bits.
    const std::uint64_t width = png_get_image_width(coder.png, coder.info);
    const std::uint64_t height = png_get_image_height(coder.png, coder.info);
    if (width * height > TranslatorPNG::MAXIMUM_PIXELS)
        reject(coder, "%llu x %llu pixels are more than the %llu a picture may have",
               static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
               static_cast<unsigned long long>(TranslatorPNG::MAXIMUM_PIXELS));
    // Every row starts with its filter byte; interlacing only adds to the count.
    const std::uint64_t bits =
        std::uint64_t(png_get_channels(coder.png, coder.info)) * png_get_bit_depth(coder.png, coder.info);
    // The least the inflated data can be, with bits rounded up to bytes per row: 100 x 10 pixels
    // of a 4-bit palette need 10 * (1 + 50) = 510 bytes.
    const std::uint64_t filtered = height * (1 + (width * bits + 7) / 8);
    // The current IDAT chunk's header has been read, its data has not.
    const std::uint64_t left = coder.input->available();
    if (filtered > left * TranslatorPNG::MAXIMUM_INFLATE_RATIO)
        reject(coder, "the %llu bytes left cannot hold the %llu x %llu pixels of the header",
               static_cast<unsigned long long>(left), static_cast<unsigned long long>(width),
               static_cast<unsigned long long>(height));
}

// Answers false after a jump, with the cause in the coder. No local here has a destructor for the
// jump to skip, and the false path reads none of them.
[[gnu::noinline]] bool decode(Coder& coder)
{
    png_structp png = coder.png;
    png_infop info = coder.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Stops at the first IDAT chunk, so the header and the chunks before the pixels are known
    // while no pixel has been read.
    png_read_info(png, info);
    coder.colourType = png_get_color_type(png, info);
    coder.bitDepth = png_get_bit_depth(png, info);
    coder.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Must come before the conversions take effect: it reckons with the channels and bit depth
    // stored in the file.
    checkSize(coder);
    const PixelFormat format = convert(png, info);
    png_set_interlace_handling(png);
    // From here on libpng reports the converted layout, which the row size check below relies on.
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const std::uint64_t rowBytes = std::uint64_t{width} * bytesPerPixel(format);
    // libpng writes whole rows through the pointers set up below; a longer row than the bitmap's
    // would run into the next one and, at the last, past the end.
    if (png_get_rowbytes(png, info) != rowBytes)
        reject(coder, "libpng's rows of %llu bytes do not match the image's %llu",
               static_cast<unsigned long long>(png_get_rowbytes(png, info)), static_cast<unsigned long long>(rowBytes));
    // An exception from this allocation or the next passes through C++ frames only, and the Coder
    // in read() frees what exists.
    coder.bitmap = new Bitmap(format, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    unsigned char* pixels = coder.bitmap->lock();
    coder.bitmap->setLocked(true);
    coder.rows = new png_bytep[height];
    for (png_uint_32 y = 0; y < height; ++y)
        coder.rows[y] = pixels + y * rowBytes;
    // Handles the passes of an interlaced picture itself, which is why it needs all row pointers
    // at once.
    png_read_image(png, coder.rows);
    // The rest of the file: the zlib checksum, the chunks after the image data, IEND.
    png_read_end(png, info);
    coder.bitmap->unlock();
    coder.bitmap->setLocked(false);
    return true;
}

// Expects coder.rows to have room for every row and rows[0] to point at the first pixel; write()
// prepares both.
[[gnu::noinline]] bool encode(Coder& coder, Image* image, int level)
{
    png_structp png = coder.png;
    png_infop info = coder.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    const PixelFormat format = image->getFormat();
    const bool alpha = format == RGBA8 || format == BGRA8;
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->getWidth()), static_cast<png_uint_32>(image->getHeight()),
                 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The file holds RGB order, so libpng swaps red and blue while writing and the image stays as
    // it is.
    if (format == BGR8 || format == BGRA8)
        png_set_bgr(png);
    // The first round adds zero and leaves rows[0] as the base the later rows are computed from.
    for (std::int32_t y = 0; y < image->getHeight(); ++y)
        coder.rows[y] = coder.rows[0] + std::size_t(y) * std::size_t(image->getRowBytes());
    png_write_image(png, coder.rows);
    png_write_end(png, info);
    return true;
}

} // namespace

Image* TranslatorPNG::read(io::InputStream* stream, int /*length*/)
{
    Coder coder;
    coder.input = stream;
    coder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &coder, failed, warned);
    if (coder.png)
        coder.info = png_create_info_struct(coder.png);
    if (!coder.png || !coder.info)
        throw io::TranslatorFormatException("PNG: libpng could not be set up");
    png_set_read_fn(coder.png, &coder, readData);
    limit(coder.png);

    colour = {};
    const bool decoded = decode(coder);
    // Copied for a refused file as well. The colour type is still -1 if the failure came before
    // decode() had all chunks up to the image data, and then there is no colour information to
    // fetch.
    colourType = coder.colourType;
    bitDepth = coder.bitDepth;
    interlaced = coder.interlaced;
    if (coder.colourType >= 0)
        readColour(coder.png, coder.info, colour);
    // Comes before the format exception, so a stream's failure reaches the caller as its own
    // exception and not as a bad file.
    if (coder.streamFailure)
        std::rethrow_exception(coder.streamFailure);
    if (!decoded)
        throw io::TranslatorFormatException(String("PNG: ") + coder.reason);
    // Taking the bitmap out of the coder keeps the destructor from releasing what the caller now
    // receives.
    return std::exchange(coder.bitmap, nullptr);
}

bool TranslatorPNG::write(io::OutputStream* stream, Image* image)
{
    if (!stream || !image || image->getWidth() <= 0 || image->getHeight() <= 0)
        return false;
    const PixelFormat format = image->getFormat();
    // The four 8-bit formats encode() can describe; an RGBA16 image, as read() gives for 16-bit
    // files, is answered with false.
    if (format != RGB8 && format != BGR8 && format != RGBA8 && format != BGRA8)
        return false;
    unsigned char* pixels = image->lock();
    if (!pixels) {
        image->unlock();
        return false;
    }
    image->setLocked(true);

    Coder coder;
    coder.writing = true;
    coder.output = stream;
    coder.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &coder, failed, warned);
    if (coder.png)
        coder.info = png_create_info_struct(coder.png);
    bool written = false;
    if (coder.png && coder.info) {
        png_set_write_fn(coder.png, &coder, writeData, flushData);
        // The height was checked to be positive above, so rows[0] exists.
        coder.rows = new png_bytep[std::size_t(image->getHeight())];
        coder.rows[0] = pixels;
        written = encode(coder, image, compressionLevel);
    }
    // Reached on success and after a jump alike, and placed before the rethrow so that a stream
    // failure does not leave the image locked.
    image->unlock();
    image->setLocked(false);
    if (coder.streamFailure)
        std::rethrow_exception(coder.streamFailure);
    return written;
}

bool TranslatorPNG::identify(io::File* file)
{
    try {
        const auto position = file->getPosition();
        unsigned char mark[sizeof SIGNATURE] = {};
        const auto count = file->read(mark, sizeof mark);
        // Puts the position back, so that whoever reads next starts where the signature does.
        file->seek(static_cast<std::int32_t>(position), io::SEEK_BEGIN);
        // A file with fewer bytes than the signature is not a PNG, whatever those bytes are.
        return count == sizeof mark && std::memcmp(mark, SIGNATURE, sizeof mark) == 0;
    } catch (...) {
        return false;
    }
}

void TranslatorPNG::setCompressionLevel(int level)
{
    // zlib's levels run from 0, no compression, to 9, the smallest output: 12 becomes 9 and -1
    // becomes 0, not zlib's default.
    compressionLevel = std::clamp(level, 0, 9);
}

} // namespace tessera::graphics
