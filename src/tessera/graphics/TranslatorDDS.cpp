/*
 * Decodes a DDS stream into a chain of bitmaps, one per mipmap level and cube face. A read runs in
 * a fixed order: the header is loaded and checked, the pixel format chosen, the announced sizes
 * tested against the limits and the stream, and only then are bitmaps allocated and filled. The
 * steps pass their results through members (stream, header, width, height, mipCount, format), so
 * one translator can serve only one read at a time. Identification is separate: it looks at the
 * first four bytes and puts the file position back.
 */
#include <tessera/graphics/TranslatorDDS.h>

#include <tessera/graphics/Bitmap.h>
#include <tessera/io/File.h>
#include <tessera/io/InputStream.h>
#include <tessera/io/TranslatorFormatException.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace tessera::graphics {

namespace {

constexpr std::int64_t MAXIMUM_COUNT = std::numeric_limits<std::int32_t>::max();

// Packs the first character into the lowest byte, matching how field() assembles header bytes:
// 'D', 'X', 'T', '1' gives 0x31545844. Going through uint8_t keeps a negative char from spreading
// its sign bits.
constexpr std::uint32_t fourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
           std::uint32_t(std::uint8_t(d)) << 24;
}

[[noreturn]] void reject()
{
    throw io::TranslatorFormatException();
}

// A refusal with its reason, from a printf pattern of 64-bit unsigned numbers.
template <typename... Numbers>
[[noreturn]] void reject(const char* pattern, Numbers... numbers)
{
    char reason[200];
    // "%llu" needs exactly unsigned long long, hence the cast of each number; snprintf cuts a text
    // that would overrun the buffer.
    std::snprintf(reason, sizeof reason, pattern, static_cast<unsigned long long>(numbers)...);
    throw io::TranslatorFormatException(reason);
}

using Levels = std::vector<Pointer<Image>>;

// Links images into one chain in the given order; the head holds the rest.
Image* link(const Levels& images)
{
    // Needs at least one image, because front() is taken below. mipCount is at least 1 and read
    // refuses a cube map without faces, so the callers meet this.
    for (std::size_t i = 1; i < images.size(); ++i)
        images[i - 1]->setNext(images[i]);
    Image* head = images.front().get();
    // The vector gives up its count on the head when the caller returns; this extra one passes to
    // whoever receives the raw pointer.
    head->retain();
    return head;
}

} // namespace

// Little-endian 32-bit value at a byte offset counted from the start of the file, magic included.
// Bytes 00 01 00 00 give 256 on any host.
std::uint32_t TranslatorDDS::field(int offset) const
{
    return std::uint32_t(header[offset]) | std::uint32_t(header[offset + 1]) << 8 |
           std::uint32_t(header[offset + 2]) << 16 | std::uint32_t(header[offset + 3]) << 24;
}

// Reads exactly `count` bytes: a stream that ends first means the file is shorter than its header says,
// and the unread pixels would otherwise be left as allocated.
void TranslatorDDS::readFully(unsigned char* buffer, std::int64_t count)
{
    while (count > 0) {
        const auto wanted = static_cast<std::int32_t>(std::min(count, MAXIMUM_COUNT));
        const std::int64_t got = stream->read(buffer, wanted);
        if (got <= 0)
            reject();
        // Clamped to the request, so a larger answer could not carry the pointer past the buffer.
        // A short read just leads to another round.
        const std::int64_t taken = std::min<std::int64_t>(got, wanted);
        buffer += taken;
        count -= taken;
    }
}

void TranslatorDDS::readHeader()
{
    std::memset(header, 0, sizeof header);
    readFully(header, HEADER_SIZE);
    if (field(0) != DDS_MAGIC)
        reject();
    const std::uint32_t flags = field(8);
    const std::uint32_t required = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    if ((flags & required) != required)
        reject();
    height = field(12);
    width = field(16);
    const std::uint32_t count = field(28);
    // Falls back to 1 when the flag is missing or the count is 0, so there is at least the base
    // level to read and link.
    mipCount = (flags & DDSD_MIPMAPCOUNT) && count != 0 ? count : 1;
}

// The code at offset 84 decides first, either a small number or four packed characters; the bit
// count at 88 is consulted only when that code is not listed. Anything else is refused, so format
// is set once this returns.
void TranslatorDDS::chooseFormat()
{
    switch (field(84)) {
    case 20:
        format = BGR8;
        return;
    case 21:
    case 22:
        format = BGRA8;
        return;
    case 23:
        format = RGB565;
        return;
    case 24:
        format = RGB5A1;
        return;
    case 36:
        format = BGRA16;
        return;
    case 41:
        format = INDEX8;
        return;
    case fourCC('D', 'X', 'T', '1'):
        format = DXT1;
        return;
    case fourCC('D', 'X', 'T', '3'):
        format = DXT3;
        return;
    case fourCC('D', 'X', 'T', '5'):
        format = DXT5;
        return;
    }
    switch (field(88)) {
    case 16:
        format = RGB565;
        return;
    case 24:
        format = BGR8;
        return;
    case 32:
        format = BGRA8;
        return;
    }
    reject();
}

// Rejects, before anything is allocated, what the header announces beyond the pixel budget, non-square
// cube faces, and pixel data the stream does not hold. All sizes are counted in 64 bits.
void TranslatorDDS::checkSizes(int chainCount, bool cube) const
{
    // Tested first because this count bounds the loop below.
    if (mipCount > MAXIMUM_MIP_COUNT)
        reject("The DDS header announces %llu mipmap levels; no picture has more than %llu.", mipCount,
               MAXIMUM_MIP_COUNT);
    // readChain casts both sides to int32_t. The limit also keeps each area below 2^62.
    const std::uint32_t side = std::numeric_limits<std::int32_t>::max();
    if (width > side || height > side)
        reject("The DDS picture is %llu x %llu pixels; an image's sides are at most %llu.", width, height, side);
    if (cube && width != height)
        reject("The DDS cube map's faces are %llu x %llu pixels; cube faces must be square.", width, height);
    // Each level's area fits in 64 bits and is checked before it is multiplied or summed.
    std::uint64_t w = width;
    std::uint64_t h = height;
    std::uint64_t pixels = 0;
    std::uint64_t chainBytes = 0;
    for (std::uint32_t level = 0; level < mipCount; ++level) {
        const std::uint64_t area = w * h;
        if (area > MAXIMUM_PIXELS || pixels + area * static_cast<std::uint64_t>(chainCount) > MAXIMUM_PIXELS)
            reject("The DDS header announces %llu x %llu pixels (levels: %llu, faces: %llu), more than the %llu "
                   "pixels a translator reads.",
                   width, height, mipCount, chainCount, MAXIMUM_PIXELS);
        pixels += area * static_cast<std::uint64_t>(chainCount);
        chainBytes += area * static_cast<std::uint64_t>(bytesPerPixel(format));
        // Halves rounding down and stops at 1, as readChain does; the two must stay in step or the
        // byte check would not match what is read. A 4 x 2 picture with three levels counts 8 + 2
        // + 1 = 11 pixels, 33 bytes per face in BGR8.
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
    }
    // Within the budget every image's byte count fits the 32-bit counts of an image.
    const std::uint64_t bytes = chainBytes * static_cast<std::uint64_t>(chainCount);
    // The header has already been consumed, so this compares pixel data only. Surplus bytes are
    // accepted.
    const std::uint64_t available = stream->available();
    if (bytes > available)
        reject("The DDS file holds %llu bytes of pixel data, fewer than the %llu its header announces.", available,
               bytes);
}

// Reads one face, or the whole plain picture, largest level first. It leaves the stream just
// behind its last level, which is where readCubeMap's next call begins.
Image* TranslatorDDS::readChain()
{
    Levels levels;
    auto w = static_cast<std::int32_t>(width);
    auto h = static_cast<std::int32_t>(height);
    for (std::uint32_t level = 0; level < mipCount; ++level) {
        // Held by a Pointer at once, so a stream that ends early and makes readFully throw frees
        // this image and the levels before it.
        Pointer<Image> image = Pointer<Image>::adopt(new Bitmap(format, w, h));
        unsigned char* pixels = image->lock();
        if (pixels)
            image->setLocked(true);
        readFully(pixels, std::int64_t{image->getRowBytes()} * h);
        image->unlock();
        image->setLocked(false);
        levels.push_back(image);
        w = w > 1 ? w / 2 : w;
        h = h > 1 ? h / 2 : h;
    }
    return link(levels);
}

// The file stores each face with all its levels; the result is ordered level by level.
Image* TranslatorDDS::readCubeMap()
{
    // Two faces A and B with two levels lie in the file as A0 A1 B0 B1 and come back linked as A0
    // B0 A1 B1. Faces whose flag is not set are skipped and leave no gap.
    std::vector<Pointer<Image>> faces;
    for (std::uint32_t flag : DDSCAPS2_CUBEMAP_FACES) {
        if (field(112) & flag)
            faces.push_back(Pointer<Image>::adopt(readChain()));
    }
    std::vector<Levels> levelsOfFaces;
    for (const Pointer<Image>& face : faces) {
        Levels levels;
        for (Image* image = face.get(); image; image = image->getNext())
            levels.emplace_back(image);
        levelsOfFaces.push_back(std::move(levels));
    }
    Levels ordered;
    for (std::uint32_t level = 0; level < mipCount; ++level) {
        for (const Levels& levels : levelsOfFaces)
            ordered.push_back(levels[level]);
    }
    // The old per-face links go before the new ones are made; `ordered` holds a count on each
    // image, so cutting them frees nothing.
    for (const Pointer<Image>& image : ordered)
        image->setNext(nullptr);
    return link(ordered);
}

Image* TranslatorDDS::read(io::InputStream* input, int length)
{
    stream = input;
    readHeader();
    chooseFormat();
    const bool cube = (field(108) & DDSCAPS_COMPLEX) && (field(112) & DDSCAPS2_CUBEMAP);
    if (!cube) {
        checkSizes(1, false);
        return readChain();
    }
    std::uint32_t faceBits = 0;
    for (std::uint32_t flag : DDSCAPS2_CUBEMAP_FACES)
        faceBits |= field(112) & flag;
    // A cube map without faces holds no image at all.
    if (faceBits == 0)
        throw io::TranslatorFormatException("The DDS file is a cube map without faces.");
    // One chain is counted per face bit set, so a cube map with only two faces is charged for two.
    checkSizes(std::popcount(faceBits), true);
    return readCubeMap();
}

bool TranslatorDDS::identify(io::File* file)
{
    try {
        const auto position = file->getPosition();
        unsigned char magic[4] = {};
        const auto count = file->read(magic, 4);
        // Done before the answer is known, so the next translator asked, or read itself, starts
        // from the same position.
        file->seek(static_cast<std::int32_t>(position), io::SEEK_BEGIN);
        return count == 4 && std::memcmp(magic, "DDS ", 4) == 0;
    } catch (...) {
        // A file that cannot be read or positioned counts as not recognised, which lets the search
        // go on to other translators.
        return false;
    }
}

} // namespace tessera::graphics
