/*
 * Tests TranslatorDDS, mostly on files built in memory. DdsFile lays out the header, appendLevels
 * fills the pixel area with a pattern, streamOf wraps the bytes, and readDds or outcome runs the
 * translator. The translator answers a linked chain of images, which chainOf flattens, and
 * holdsPattern then proves which face and level of the file each image was read from. The tests
 * cover the order of the chain, the choice of the pixel format, refusals made from the header
 * alone, and streams that are short, slow or failing.
 */
#include "FuzzSeeds.h"
#include "MemoryInputStream.h"
#include "TestFiles.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/SystemFile.h>
#include <tessera/io/TranslatorFormatException.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;
using tessera::test::MemoryInputStream;

namespace {

// The flags a read insists on; BadMagicAndMissingFlagsAreRejected takes them away one at a time.
constexpr std::uint32_t REQUIRED_FLAGS = 0x1 | 0x2 | 0x4 | 0x1000;
// Six bits, one for each face: face n has the bit 0x400 << n, so face 0 is 0x400 and face 5 is
// 0x8000.
constexpr std::uint32_t ALL_FACES = 0xFC00;

// A DDS file put together byte by byte.
struct DdsFile {
    // Written low byte first, this gives the characters 'D', 'D', 'S' and a space.
    std::uint32_t magic = 0x20534444;
    std::uint32_t flags = REQUIRED_FLAGS;
    std::uint32_t height = 1;
    std::uint32_t width = 1;
    std::uint32_t mipCount = 0;
    std::uint32_t formatWord = 21;
    // Decides the format only when formatWord is not one the translator knows; see
    // FormatSelection.
    std::uint32_t bitCount = 32;
    std::uint32_t caps = 0x1000;
    std::uint32_t caps2 = 0;
    std::vector<unsigned char> data;

    std::vector<unsigned char> bytes() const
    {
        // The pixel data starts at byte 128: four bytes of magic and the 124 bytes of header whose
        // size is stored at offset 4. Fields that are not put below stay zero.
        std::vector<unsigned char> out(128 + data.size(), 0);
        // DDS stores its words with the least significant byte first, so 124 becomes 7C 00 00 00.
        auto put = [&out](int offset, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        put(0, magic);
        put(4, 124);
        put(8, flags);
        put(12, height);
        put(16, width);
        put(28, mipCount);
        put(76, 32);
        put(84, formatWord);
        put(88, bitCount);
        put(108, caps);
        put(112, caps2);
        std::copy(data.begin(), data.end(), out.begin() + 128);
        return out;
    }
};

// The byte pattern of one level of one face, so that every image can be told apart.
unsigned char pattern(int face, int level, std::size_t i)
{
    // Neighbouring bytes differ by 3, modulo 256, so the first byte fixes the whole run. For faces
    // 0 to 5 and levels 0 to 11 these first bytes all differ, which lets even a level of a single
    // byte be told apart: face 5, level 2 starts at 265 + 34 = 299, that is 43.
    return static_cast<unsigned char>(face * 53 + level * 17 + i * 3);
}

// `bytes` is the size of one pixel. The sides halve independently, rounding down and stopping at
// 1: 7 x 5 is followed by 3 x 2 and 1 x 1, and further levels stay 1 x 1.
void appendLevels(std::vector<unsigned char>& data, int face, int width, int height, int levels, int bytes)
{
    for (int level = 0; level < levels; ++level) {
        for (std::size_t i = 0; i < std::size_t(width) * height * bytes; ++i)
            data.push_back(pattern(face, level, i));
        width = width > 1 ? width / 2 : width;
        height = height > 1 ? height / 2 : height;
    }
}

// Compares every byte of every row, so it also demands rows without padding. An image with a row
// size of 0 passes with nothing compared.
bool holdsPattern(Image* image, int face, int level)
{
    const unsigned char* pixels = image->lock();
    const std::size_t size = std::size_t(image->getRowBytes()) * image->getHeight();
    for (std::size_t i = 0; i < size; ++i)
        if (pixels[i] != pattern(face, level, i))
            return false;
    image->unlock();
    return true;
}

// The list borrows plain pointers and takes no references; the Pointer that holds the head must
// stay alive as long as the images are used.
std::vector<Image*> chainOf(Image* head)
{
    std::vector<Image*> images;
    for (Image* image = head; image; image = image->getNext())
        images.push_back(image);
    return images;
}

MemoryInputStream streamOf(const std::vector<unsigned char>& bytes)
{
    // Every file that a test sends through here is also recorded as a seed under "dds".
    test::recordSeed("dds", bytes);
    return MemoryInputStream(bytes);
}

// adopt takes over the reference that read returns instead of adding one, so the caller's Pointer
// is the sole owner of the head. Exceptions pass through to the test.
Pointer<Image> readDds(const std::vector<unsigned char>& bytes)
{
    MemoryInputStream stream = streamOf(bytes);
    TranslatorDDS translator;
    return Pointer<Image>::adopt(translator.read(&stream, -1));
}

// What a read answers: the number of images and the head's size, or the message of the
// TranslatorFormatException.
std::string outcome(io::InputStream* stream)
{
    // A success is turned into text too, such as "5 images of 16 x 4", so a file accepted by
    // mistake shows up in the failed comparison. Other exception classes are not caught and fail
    // the test.
    try {
        auto head = Pointer<Image>::adopt(TranslatorDDS().read(stream, -1));
        return std::to_string(chainOf(head).size()) + " images of " + std::to_string(head->getWidth()) + " x " +
               std::to_string(head->getHeight());
    } catch (const io::TranslatorFormatException& exception) {
        return exception.toString().getText();
    }
}

} // namespace

TEST(TranslatorDDSTest, ClassNamesAndTheInterfaceDefaults)
{
    TranslatorDDS translator;
    EXPECT_EQ(translator.getClassName(), "Object:Translator:TranslatorDDS");
    Bitmap image(BGRA8, 1, 1);
    EXPECT_FALSE(translator.write(nullptr, &image));
    PropertyList* properties = translator.createPropertyList();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->getCount(), 0u);
    translator.setPropertyList(properties);
    // createPropertyList hands its caller a reference, which is given back only after
    // setPropertyList has used the list.
    properties->release();

    io::TranslatorFormatException format;
    // Without a message of its own, an exception is expected to answer its class name as its text.
    EXPECT_EQ(format.toString(), "TranslatorFormatException");
    EXPECT_EQ(format.getName(), "TranslatorFormatException");
    EXPECT_EQ(format.getClassName(), "Object:Exception:TranslatorException:TranslatorFormatException");
    io::TranslatorException root;
    EXPECT_EQ(root.toString(), "TranslatorException");
    EXPECT_EQ(root.getClassName(), "Object:Exception:TranslatorException");
}

TEST(TranslatorDDSTest, MipmapLevelsHalveDownToOne)
{
    DdsFile file;
    // This flag makes mipCount count; OneLevelWithoutAUsableCount shows the same field being
    // ignored without it.
    file.flags |= 0x20000;
    file.width = 16;
    file.height = 4;
    file.mipCount = 5;
    appendLevels(file.data, 0, 16, 4, 5, 4);
    MemoryInputStream stream = streamOf(file.bytes());
    TranslatorDDS translator;
    auto head = Pointer<Image>::adopt(translator.read(&stream, -1));
    const std::vector<Image*> levels = chainOf(head);
    const int sizes[5][2] = {{16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(levels.size(), 5u);
    for (int level = 0; level < 5; ++level) {
        EXPECT_EQ(levels[level]->getWidth(), sizes[level][0]);
        EXPECT_EQ(levels[level]->getHeight(), sizes[level][1]);
        EXPECT_EQ(levels[level]->getFormat(), BGRA8);
        EXPECT_FALSE(levels[level]->isLocked());
        EXPECT_TRUE(holdsPattern(levels[level], 0, level)) << "level " << level;
    }
    // All the data is consumed: 64 + 16 + 4 + 2 + 1 = 87 pixels of 4 bytes, 348 bytes behind the
    // 128 of the header.
    EXPECT_EQ(stream.position, stream.bytes.size());
    EXPECT_EQ(head->getReferenceCount(), 1);
    // The translator still answers the header's values after the read.
    EXPECT_EQ(translator.getWidth(), 16u);
    EXPECT_EQ(translator.getHeight(), 4u);
    EXPECT_EQ(translator.getMipCount(), 5u);
}

TEST(TranslatorDDSTest, OneLevelWithoutAUsableCount)
{
    for (bool flag : {true, false}) {
        DdsFile file;
        file.flags |= flag ? 0x20000 : 0;
        // Two ways to have no usable count: the flag with a count of 0, and a count of 4 without
        // the flag. The data holds three levels in both cases, so the bytes left over must not
        // cause a refusal.
        file.mipCount = flag ? 0 : 4;
        file.width = file.height = 4;
        appendLevels(file.data, 0, 4, 4, 3, 4);
        EXPECT_EQ(chainOf(readDds(file.bytes())).size(), 1u) << "flag " << flag;
    }
}

TEST(TranslatorDDSTest, FormatSelection)
{
    struct Case {
        std::uint32_t word;
        std::uint32_t bitCount;
        PixelFormat format;
    };
    // A known word wins over the bit count: 20 with 32 bits is still BGR8. An unknown word, 0 or
    // 99 here, falls back to the bit count.
    const Case cases[] = {
        {20, 0, BGR8},   {21, 0, BGRA8},  {22, 0, BGRA8},        {23, 0, RGB565},       {24, 0, RGB5A1},
        {36, 0, BGRA16}, {41, 0, INDEX8}, {0x31545844, 0, DXT1}, {0x33545844, 0, DXT3}, {0x35545844, 0, DXT5},
        {0, 16, RGB565}, {0, 24, BGR8},   {0, 32, BGRA8},        {99, 24, BGR8},        {20, 32, BGR8},
    };
    for (const Case& c : cases) {
        DdsFile file;
        file.formatWord = c.word;
        file.bitCount = c.bitCount;
        file.width = 3;
        file.height = 2;
        // Eight bytes for each pixel are enough for the widest format listed, BGRA16; the narrower
        // ones leave some data unread.
        file.data.assign(3 * 2 * 8, 0x11);
        Pointer<Image> image = readDds(file.bytes());
        EXPECT_EQ(image->getFormat(), c.format) << "word " << c.word << " bits " << c.bitCount;
        EXPECT_EQ(image->getRowBytes(), 3 * bytesPerPixel(c.format));
    }
    // With no known word, these bit counts match no format, and the read has to refuse instead of
    // picking one.
    for (std::uint32_t bitCount : {0u, 8u, 15u, 48u}) {
        DdsFile file;
        file.formatWord = 0;
        file.bitCount = bitCount;
        file.data.assign(64, 0);
        EXPECT_THROW(readDds(file.bytes()), io::TranslatorFormatException) << bitCount;
    }
}

TEST(TranslatorDDSTest, CompressedLevelsReadNoPixels)
{
    DdsFile file;
    file.formatWord = 0x31545844;
    file.flags |= 0x20000;
    file.width = file.height = 8;
    file.mipCount = 4;
    file.data.assign(64, 0xAB);
    MemoryInputStream stream = streamOf(file.bytes());
    TranslatorDDS translator;
    auto head = Pointer<Image>::adopt(translator.read(&stream, -1));
    const std::vector<Image*> levels = chainOf(head);
    ASSERT_EQ(levels.size(), 4u);
    for (Image* level : levels) {
        EXPECT_EQ(level->getFormat(), DXT1);
        EXPECT_EQ(level->getRowBytes(), 0);
    }
    EXPECT_EQ(levels[3]->getWidth(), 1);
    // The position is still right behind the header: for a compressed format the chain carries
    // sizes and the format, and the 64 data bytes are not touched.
    EXPECT_EQ(stream.position, 128u);
}

TEST(TranslatorDDSTest, CubeMapIsOrderedLevelByLevel)
{
    DdsFile file;
    file.flags |= 0x20000;
    file.width = file.height = 4;
    file.mipCount = 3;
    file.caps = 0x1008;
    file.caps2 = 0x200 | ALL_FACES;
    // The file holds all levels of face 0, then all levels of face 1, and so on, while the chain
    // runs through all faces of level 0 first.
    for (int face = 0; face < 6; ++face)
        appendLevels(file.data, face, 4, 4, 3, 4);
    Pointer<Image> head = readDds(file.bytes());
    const std::vector<Image*> images = chainOf(head);
    ASSERT_EQ(images.size(), 18u);
    for (int level = 0; level < 3; ++level)
        for (int face = 0; face < 6; ++face) {
            // Level 1 of face 2 is image 1 * 6 + 2 = 8 of the chain, though it is image 2 * 3 + 1
            // = 7 in the file, both counted from 0.
            Image* image = images[level * 6 + face];
            EXPECT_EQ(image->getWidth(), 4 >> level);
            EXPECT_TRUE(holdsPattern(image, face, level)) << "level " << level << " face " << face;
        }
}

TEST(TranslatorDDSTest, MissingFacesAreLeftOut)
{
    // +X and -Z only, two levels each.
    DdsFile file;
    file.flags |= 0x20000;
    file.width = file.height = 2;
    file.mipCount = 2;
    file.caps = 0x8;
    file.caps2 = 0x200 | 0x400 | 0x8000;
    // The data of face 5 follows that of face 0 directly; absent faces take no room in the file
    // and get no place in the chain, which here steps by two images for each level.
    appendLevels(file.data, 0, 2, 2, 2, 4);
    appendLevels(file.data, 5, 2, 2, 2, 4);
    Pointer<Image> head = readDds(file.bytes());
    const std::vector<Image*> images = chainOf(head);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_TRUE(holdsPattern(images[0], 0, 0));
    EXPECT_TRUE(holdsPattern(images[1], 5, 0));
    EXPECT_TRUE(holdsPattern(images[2], 0, 1));
    EXPECT_TRUE(holdsPattern(images[3], 5, 1));
}

TEST(TranslatorDDSTest, CubeFlagsNeedTheComplexCap)
{
    DdsFile file;
    file.width = file.height = 2;
    // The bit 0x8 is missing, so the cube bits of caps2 must have no effect and a single plain
    // image comes out.
    file.caps = 0x1000;
    file.caps2 = 0x200 | ALL_FACES;
    appendLevels(file.data, 0, 2, 2, 6, 4);
    EXPECT_EQ(chainOf(readDds(file.bytes())).size(), 1u);
}

// A cube that names no face would give an empty chain, so the read has to throw instead of
// answering nothing.
TEST(TranslatorDDSTest, CubeMapWithoutFacesIsRejected)
{
    DdsFile file;
    file.caps = 0x8;
    file.caps2 = 0x200;
    file.data.assign(16, 0);
    EXPECT_THROW(readDds(file.bytes()), io::TranslatorFormatException);
}

TEST(TranslatorDDSTest, BadMagicAndMissingFlagsAreRejected)
{
    DdsFile bad;
    // Only the lowest byte differs from the right magic.
    bad.magic = 0x20534443;
    bad.data.assign(4, 0);
    EXPECT_THROW(readDds(bad.bytes()), io::TranslatorFormatException);
    for (std::uint32_t flag : {0x1u, 0x2u, 0x4u, 0x1000u}) {
        DdsFile file;
        file.flags = REQUIRED_FLAGS & ~flag;
        file.data.assign(4, 0);
        EXPECT_THROW(readDds(file.bytes()), io::TranslatorFormatException) << std::hex << flag;
    }
    DdsFile ignored;
    // Bits beyond the required ones must not lead to a refusal.
    ignored.flags = REQUIRED_FLAGS | 0x800000 | 0x8;
    ignored.data.assign(4, 0);
    EXPECT_NO_THROW(readDds(ignored.bytes()));
}

TEST(TranslatorDDSTest, SizesBeyondTheDataAreRejectedBeforeAllocating)
{
    struct Case {
        const char* what;
        std::uint32_t width, height, mipCount, word;
    };
    // Only 64 data bytes are behind each of these headers. The row of 0x40000001 pixels takes
    // 0x100000004 bytes, which would shrink to 4 in 32-bit arithmetic and seem to fit. The 32
    // levels of a 4 x 4 picture start with exactly 64 bytes, so only their sum of 64 + 16 + 30 * 4
    // = 200 exceeds the data.
    const Case cases[] = {
        {"16 GiB level", 65536, 65536, 1, 21},
        {"row overflows 32 bits", 0x40000001, 1, 1, 21},
        {"width beyond int32", 0x80000000u, 1, 1, 41},
        {"height beyond int32", 1, 0xFFFFFFFFu, 1, 41},
        {"level fits, stream too short", 1024, 1024, 1, 21},
        {"levels add up beyond the stream", 4, 4, 32, 21},
        {"compressed with absurd level count", 4, 4, 0xFFFFFFFFu, 0x31545844},
        {"cube faces beyond the stream", 8, 8, 1, 21},
    };
    for (const Case& c : cases) {
        DdsFile file;
        file.flags |= 0x20000;
        file.width = c.width;
        file.height = c.height;
        file.mipCount = c.mipCount;
        file.formatWord = c.word;
        if (std::string(c.what).starts_with("cube")) {
            file.caps = 0x8;
            file.caps2 = 0x200 | ALL_FACES;
        }
        file.data.assign(64, 0);
        EXPECT_THROW(readDds(file.bytes()), io::TranslatorFormatException) << c.what;
    }
}

// The header decides what a read allocates: it is checked against the pixel budget and the shape of a cube
// before any pixel is read. The stream claims every byte the header announces, as a sparse file of that
// size does, so only those checks can refuse.
TEST(TranslatorDDSTest, HeadersBeyondTheBudgetAreRefusedBeforeReading)
{
    // The messages below spell the limit out as 33554432; if the constant changes, this stops the
    // build until they are adapted.
    static_assert(TranslatorDDS::MAXIMUM_PIXELS == 8192 * 4096);
    const std::string overBudget = "), more than the 33554432 pixels a translator reads.";
    struct Case {
        const char* what;
        std::uint32_t width, height, mipCount, word, faces;
        std::string expected;
    };
    // The limit applies to the sum over all levels and faces. 8192 x 4096 is allowed by itself, so
    // one more row or a second level is already too much. The 16 x 8 cube has just 768 pixels and
    // is refused for its shape alone.
    const Case cases[] = {
        {"5-face 16384 x 16384 cube", 16384, 16384, 1, 20, 0xF800,
         "The DDS header announces 16384 x 16384 pixels (levels: 1, faces: 5" + overBudget},
        {"one row over", 8192, 4097, 1, 41, 0,
         "The DDS header announces 8192 x 4097 pixels (levels: 1, faces: 1" + overBudget},
        {"levels over", 8192, 4096, 2, 41, 0,
         "The DDS header announces 8192 x 4096 pixels (levels: 2, faces: 1" + overBudget},
        {"a huge level of a compressed format", 65536, 65536, 1, 0x31545844, 0,
         "The DDS header announces 65536 x 65536 pixels (levels: 1, faces: 1" + overBudget},
        {"square faces over", 4096, 4096, 1, 41, ALL_FACES,
         "The DDS header announces 4096 x 4096 pixels (levels: 1, faces: 6" + overBudget},
        {"cube of 16 x 8 faces", 16, 8, 1, 41, ALL_FACES,
         "The DDS cube map's faces are 16 x 8 pixels; cube faces must be square."},
        {"absurd level count", 4, 4, 0xFFFFFFFFu, 0x31545844, 0,
         "The DDS header announces 4294967295 mipmap levels; no picture has more than 32."},
        {"height beyond int32", 1, 0xFFFFFFFFu, 1, 41, 0,
         "The DDS picture is 1 x 4294967295 pixels; an image's sides are at most 2147483647."},
    };
    for (const Case& c : cases) {
        DdsFile file;
        file.flags |= 0x20000;
        file.width = c.width;
        file.height = c.height;
        file.mipCount = c.mipCount;
        file.formatWord = c.word;
        // No face bits stands for a plain picture, which the messages count as one face.
        if (c.faces) {
            file.caps = 0x8;
            file.caps2 = 0x200 | c.faces;
        }
        MemoryInputStream stream = streamOf(file.bytes());
        // 0xF0000000 is 4026531840, exactly the 5 * 16384 * 16384 * 3 bytes of the first case, the
        // largest uncompressed one.
        stream.extraClaimed = 0xF0000000u;
        EXPECT_EQ(outcome(&stream), c.expected) << c.what;
    }
    // The counterpart: nothing extra is claimed and the header is within the budget, so the
    // comparison with the stream's length answers. Six faces of 8 x 8 pixels at 4 bytes make the
    // 1536.
    DdsFile missing;
    missing.width = missing.height = 8;
    missing.caps = 0x8;
    missing.caps2 = 0x200 | ALL_FACES;
    MemoryInputStream stream = streamOf(missing.bytes());
    EXPECT_EQ(outcome(&stream), "The DDS file holds 0 bytes of pixel data, fewer than the 1536 its header announces.");
}

// A 2048 x 2048 cube map with all its levels is as much as the budget holds; read in full.
TEST(TranslatorDDSTest, CubeMapAtTheBudgetIsRead)
{
    DdsFile file;
    file.flags |= 0x20000;
    file.width = file.height = 2048;
    // Twelve levels lead from 2048 down to 1. They hold 5592405 pixels for each face and 33554430
    // for all six, two fewer than the limit.
    file.mipCount = 12;
    file.formatWord = 41;
    file.caps = 0x8;
    file.caps2 = 0x200 | ALL_FACES;
    for (int face = 0; face < 6; ++face)
        appendLevels(file.data, face, 2048, 2048, 12, 1);
    // Format word 41 takes one byte for each pixel, so the data size is also the number of pixels.
    ASSERT_LE(file.data.size(), TranslatorDDS::MAXIMUM_PIXELS);
    Pointer<Image> head = readDds(file.bytes());
    const std::vector<Image*> images = chainOf(head);
    ASSERT_EQ(images.size(), 72u);
    EXPECT_TRUE(holdsPattern(images[5], 5, 0));
    // The last image of the chain: 11 * 6 + 5 = 71, a single pixel.
    EXPECT_TRUE(holdsPattern(images[71], 5, 11));
}

// The file that took 3.9 GB and 9 s: a sparse cube of five 16384 x 16384 faces, 4 KB on disk.
TEST(TranslatorDDSTest, SparseCubeFileIsRefusedBeforeReading)
{
    test::TempFolder folder;
    DdsFile file;
    file.width = file.height = 16384;
    file.formatWord = 20;
    file.caps = 0x8;
    file.caps2 = 0x200 | 0xF800;
    const std::string path = folder.create("sparse.dds", file.bytes());
    // Lengthens the file to its announced size without writing the pixels; the new part reads as
    // zeros. The total of 4026531968 bytes still fits the unsigned 32-bit arithmetic used for
    // available() below.
    std::filesystem::resize_file(path, 128 + 16384ull * 16384 * 3 * 5);
    Pointer<io::SystemFile> sparse =
        Pointer<io::SystemFile>::adopt(io::SystemFile::open(path.c_str(), io::SystemFile::READ));
    EXPECT_EQ(sparse->getInputStream()->available(), 128u + 16384u * 16384 * 3 * 5);
    EXPECT_EQ(outcome(sparse->getInputStream()),
              "The DDS header announces 16384 x 16384 pixels (levels: 1, faces: 5), more than the 33554432 pixels a "
              "translator reads.");
}

TEST(TranslatorDDSTest, ShortDataIsDetected)
{
    DdsFile file;
    file.width = file.height = 4;
    appendLevels(file.data, 0, 4, 4, 1, 4);
    std::vector<unsigned char> bytes = file.bytes();
    // Leaves 59 of the 64 pixel bytes.
    bytes.resize(bytes.size() - 5);
    // The stream claims the missing bytes, so only the reading itself can notice.
    MemoryInputStream stream = streamOf(bytes);
    stream.extraClaimed = 5;
    TranslatorDDS translator;
    EXPECT_THROW(translator.read(&stream, -1), io::TranslatorFormatException);

    // Nothing at all, the magic alone, and one byte less than a full header.
    for (std::size_t length : {0, 4, 127}) {
        std::vector<unsigned char> header = file.bytes();
        header.resize(length);
        EXPECT_THROW(readDds(header), io::TranslatorFormatException) << length << " bytes";
    }
}

TEST(TranslatorDDSTest, DataArrivingInSmallPiecesIsReadWhole)
{
    DdsFile file;
    file.flags |= 0x20000;
    file.width = 7;
    file.height = 5;
    file.mipCount = 3;
    file.formatWord = 20;
    // The levels are 105, 18 and 3 bytes long. The pattern of face 2 merely gives this plain
    // picture a start other than zero.
    appendLevels(file.data, 2, 7, 5, 3, 3);
    MemoryInputStream stream = streamOf(file.bytes());
    // Neither the header nor a row arrives in one piece, so a read that gets less than it asked
    // for has to go on where it stopped.
    stream.chunk = 3;
    TranslatorDDS translator;
    auto head = Pointer<Image>::adopt(translator.read(&stream, -1));
    const std::vector<Image*> levels = chainOf(head);
    ASSERT_EQ(levels.size(), 3u);
    for (int level = 0; level < 3; ++level)
        EXPECT_TRUE(holdsPattern(levels[level], 2, level));
}

TEST(TranslatorDDSTest, StreamFailuresPassThrough)
{
    DdsFile file;
    file.width = file.height = 4;
    appendLevels(file.data, 0, 4, 4, 1, 4);
    MemoryInputStream stream = streamOf(file.bytes());
    // The failure lies two bytes behind the header, among the pixels. It must reach the caller as
    // FileReadException, not turned into a complaint about the format.
    stream.failAt = 130;
    stream.chunk = 16;
    TranslatorDDS translator;
    EXPECT_THROW(translator.read(&stream, -1), io::FileReadException);
}

// Pixels written by an outside producer read back exactly, as blue, green, red, alpha bytes.
TEST(TranslatorDDSTest, ReadsUncompressedFilesWrittenByImageMagick)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    // An 8 x 4 RGBA picture with distinct values per pixel; power-of-two sides, so that mipmaps are made.
    const int width = 8, height = 4;
    std::vector<unsigned char> rgba;
    // The pixel at x = 1, y = 1 becomes 40, 50, 182, 250. At x = 7 the red value 280 wraps to 24,
    // which no other column uses.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {static_cast<unsigned char>(x * 40), static_cast<unsigned char>(y * 50),
                                     static_cast<unsigned char>(200 - x * 7 - y * 11),
                                     static_cast<unsigned char>(255 - x * y * 5)});
    std::string pam = "P7\nWIDTH 8\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<unsigned char> source(pam.begin(), pam.end());
    source.insert(source.end(), rgba.begin(), rgba.end());
    test::writeBytes(folder.path("source.pam"), source);

    // With mipmaps set to 0 the file holds just the picture, which the check for a null getNext
    // below relies on.
    ASSERT_TRUE(test::run("/usr/bin/convert " + folder.path("source.pam") + " -define dds:compression=none " +
                          "-define dds:mipmaps=0 " + folder.path("plain.dds")));
    Pointer<Image> image = readDds(test::readBytes(folder.path("plain.dds")));
    ASSERT_EQ(image->getFormat(), BGRA8);
    ASSERT_EQ(image->getWidth(), width);
    ASSERT_EQ(image->getHeight(), height);
    EXPECT_EQ(image->getNext(), nullptr);
    const unsigned char* pixels = image->lock();
    for (int i = 0; i < width * height; ++i) {
        // Swaps red and blue from the RGBA source: 40, 50, 182, 250 is expected as 182, 50, 40,
        // 250.
        const unsigned char expected[4] = {rgba[i * 4 + 2], rgba[i * 4 + 1], rgba[i * 4], rgba[i * 4 + 3]};
        ASSERT_EQ(std::vector<unsigned char>(pixels + i * 4, pixels + i * 4 + 4),
                  std::vector<unsigned char>(expected, expected + 4))
            << "pixel " << i;
    }
    image->unlock();

    // With its mipmaps: the level sizes halve, and level 0 is still the picture.
    ASSERT_TRUE(test::run("/usr/bin/convert " + folder.path("source.pam") + " -define dds:compression=none " +
                          folder.path("mipmapped.dds")));
    Pointer<Image> chain = readDds(test::readBytes(folder.path("mipmapped.dds")));
    const std::vector<Image*> levels = chainOf(chain);
    // 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels[1]->getWidth(), 4);
    EXPECT_EQ(levels[1]->getHeight(), 2);
    EXPECT_EQ(levels[3]->getWidth(), 1);
    EXPECT_EQ(levels[3]->getHeight(), 1);
    EXPECT_EQ(std::memcmp(levels[0]->lock(), pixels, width * height * 4), 0);
}
