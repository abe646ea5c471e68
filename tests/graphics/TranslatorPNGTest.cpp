/*
 * Feeds PNG bytes to the translator and checks the pixels, the format and the reported colour
 * data, or the reason for a refusal, then writes pictures out and reads them back. Input comes
 * from two sources: files listed in a manifest, each with its reference pixels beside it, and
 * small files put together chunk by chunk in memory. Both reach the translator through a memory
 * stream, by a helper that expects success or one that returns the refusal's message. Several
 * tests deliberately keep one translator across many reads, so anything left over from an earlier
 * file shows up as a wrong answer in a later one.
 */
#include "FuzzSeeds.h"
#include "MemoryInputStream.h"
#include "MemoryOutputStream.h"
#include "PngFiles.h"
#include "TestFiles.h"
#include "support/PeakMemory.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/FileWriteException.h>
#include <tessera/io/OutputStream.h>
#include <tessera/io/SystemFile.h>
#include <tessera/io/TranslatorFormatException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;
using namespace std::chrono_literals;
using tessera::test::Bytes;
using tessera::test::MemoryInputStream;

namespace {

// Made at build time by make-png-files.
const std::string FILES = TESSERA_PNG_FILES;

// One line of the manifest. Tests also fill it by position, as in {"rgba16-interlaced", 6, 16,
// true, RGBA16}, or with the name alone, so the order of the fields and their defaults matter.
struct Entry {
    std::string name;
    int type = 0;
    int depth = 0;
    bool interlaced = false;
    PixelFormat format = FORMAT_NONE;
};

// Parses one entry per line, its fields separated by white space: name, colour type, bit depth,
// interlace flag, pixel format. A manifest that cannot be opened gives an empty list and a failed
// expectation, not an exception.
std::vector<Entry> manifest()
{
    const std::map<std::string, PixelFormat> formats = {{"RGB8", RGB8}, {"RGBA8", RGBA8}, {"RGBA16", RGBA16}};
    std::ifstream in(FILES + "/manifest.txt");
    std::vector<Entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        std::string format;
        int interlace = 0;
        fields >> entry.name >> entry.type >> entry.depth >> interlace >> format;
        entry.interlaced = interlace != 0;
        // Throws std::out_of_range for a format the map lacks, which includes a blank line, so a
        // new format in the manifest needs an entry in the map too.
        entry.format = formats.at(format);
        entries.push_back(entry);
    }
    // Without this a missing manifest would let the tests that loop over the entries pass without
    // checking a single file.
    EXPECT_FALSE(entries.empty()) << "no files in " << FILES;
    return entries;
}

// The extension carries its own dot: ".png" is the encoded file, ".ref" the raw pixels that
// pixelsOf is compared with. Only the entry's name is used.
Bytes fileBytes(const Entry& entry, const char* extension)
{
    return test::readBytes(FILES + "/" + entry.name + extension);
}

// Copies row bytes times height while the image is locked and unlocks it before returning, so
// callers can compare the pixels later and still expect an unlocked image.
Bytes pixelsOf(Image* image)
{
    const unsigned char* pixels = image->lock();
    Bytes bytes(pixels, pixels + std::size_t(image->getRowBytes()) * image->getHeight());
    image->unlock();
    return bytes;
}

// The image read from the bytes; a failure is the test's.
Pointer<Image> decode(const Bytes& png, TranslatorPNG& translator)
{
    // Recorded ahead of the read, so the bytes are passed on even when the read throws.
    test::recordSeed("png", png);
    MemoryInputStream stream(png);
    try {
        return Pointer<Image>::adopt(translator.read(&stream, -1));
    } catch (const Exception& error) {
        ADD_FAILURE() << error.getClassName().getText() << ": " << error.toString().getText();
    }
    // After a failure the caller gets an empty picture instead of a null pointer. It can go on
    // calling getFormat or pixelsOf, and its own comparisons then fail without a crash.
    return Pointer<Image>::adopt(new Bitmap(RGB8, 0, 0));
}

// The message of the TranslatorFormatException that reading the bytes throws; nullopt when none is.
std::optional<std::string> refusal(const Bytes& png)
{
    // The translator is new for each call, so a refusal cannot depend on files read before.
    // Exceptions other than TranslatorFormatException are not caught here and fail the calling
    // test.
    test::recordSeed("png", png);
    TranslatorPNG translator;
    MemoryInputStream stream(png);
    try {
        Pointer<Image>::adopt(translator.read(&stream, -1));
    } catch (const io::TranslatorFormatException& error) {
        return std::string(error.toString().getText());
    }
    return std::nullopt;
}

// 64 MiB. The bombs below inflate to 256 MiB, four times as much, so a reader that unpacked one
// completely would go over the bound.
constexpr std::uint64_t MEMORY_BOUND = 64ull << 20;

// A hostile file: refused with a reason, in a short time, without taking much memory.
class Refusals {
public:
    // Both figures are taken once, before the first hostile file, and serve as the baseline on
    // systems where the peak cannot be reset.
    Refusals() : start(test::currentMemory()), startPeak(test::peakMemory()) {}

    // Takes the baseline, resets the peak and starts the clock, in that order, so that only the
    // read itself is measured. ASSERT_TRUE leaves just this method, so the calling test goes on
    // with its next file.
    void expect(const Bytes& png, const std::string& what)
    {
        const std::optional<std::uint64_t> before = test::currentMemory();
        const bool reset = test::resetPeakMemory();
        const auto started = std::chrono::steady_clock::now();
        const std::optional<std::string> message = refusal(png);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << what;
        ASSERT_TRUE(message.has_value()) << what << ": read without complaint";
        // rfind with position 0 can only match at the very start, so this tests for a prefix. The
        // prefix has 5 characters; the size check below asks for at least 6 more, so a bare "PNG:
        // " does not count as a reason.
        EXPECT_EQ(message->rfind("PNG: ", 0), 0u) << what << ": " << *message;
        EXPECT_GT(message->size(), 10u) << what << ": " << *message;
        // Where the peak cannot be reset, it is compared with the larger of the start and the old peak.
        const std::optional<std::uint64_t> peak = test::peakMemory();
        std::optional<std::uint64_t> base = reset ? before : start;
        if (!reset && base && startPeak)
            base = std::max(*base, *startPeak);
        // The memory check is skipped where a figure is unavailable. Taking the smaller of peak
        // and base keeps the unsigned subtraction from wrapping: a peak of 90 MiB against a base
        // of 100 gives 0, and 130 against 100 gives 30, within the bound.
        if (peak && base) {
            EXPECT_LT(*peak - std::min(*peak, *base), MEMORY_BOUND) << what;
        }
    }

private:
    std::optional<std::uint64_t> start;
    std::optional<std::uint64_t> startPeak;
};

// Overwrites the two sides at the start of the first chunk's data, which has to be IHDR, and
// leaves the rest of the file alone. The CRC is recomputed so that the sizes themselves are
// judged; otherwise the checksum would be what gets the file refused.
Bytes withIhdr(Bytes png, std::uint32_t width, std::uint32_t height)
{
    const std::vector<test::Chunk> chunks = test::chunksOf(png);
    test::setWord(png, chunks[0].data(), width);
    test::setWord(png, chunks[0].data() + 4, height);
    test::fixCrc(png, chunks[0]);
    return png;
}

} // namespace

TEST(TranslatorPNGTest, ClassName)
{
    TranslatorPNG translator;
    EXPECT_EQ(translator.getClassName(), "Object:Translator:TranslatorPNG");
}

// Every colour type and depth ImageMagick writes, plain and interlaced, decodes to exactly what
// ImageMagick decodes, in the format of the type.
TEST(TranslatorPNGTest, DecodesLikeImageMagick)
{
    TranslatorPNG translator;
    for (const Entry& entry : manifest()) {
        const Bytes png = fileBytes(entry, ".png");
        // 33 bytes are the 8-byte signature and the whole IHDR chunk: length, type, 13 bytes of
        // data and CRC. The assertion keeps the fixed offsets 24, 25 and 28 below inside the
        // buffer.
        ASSERT_GT(png.size(), 33u) << entry.name;
        // ImageMagick wrote what the name says.
        EXPECT_EQ(png[24], entry.depth) << entry.name;
        EXPECT_EQ(png[25], entry.type) << entry.name;
        EXPECT_EQ(png[28], entry.interlaced ? 1 : 0) << entry.name;

        Pointer<Image> image = decode(png, translator);
        ASSERT_TRUE(image) << entry.name;
        EXPECT_EQ(image->getFormat(), entry.format) << entry.name;
        EXPECT_EQ(image->getWidth(), 37) << entry.name;
        EXPECT_EQ(image->getHeight(), 29) << entry.name;
        EXPECT_EQ(image->getNext(), nullptr) << entry.name;
        EXPECT_FALSE(image->isLocked()) << entry.name;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both buffers on a mismatch.
        EXPECT_TRUE(pixelsOf(image.get()) == fileBytes(entry, ".ref"))
            << entry.name << ": pixels differ from ImageMagick's";
        EXPECT_EQ(translator.getColourType(), entry.type) << entry.name;
        EXPECT_EQ(translator.getBitDepth(), entry.depth) << entry.name;
        EXPECT_EQ(translator.isInterlaced(), entry.interlaced) << entry.name;
        // ImageMagick marks its files with gAMA 1/2.2; the samples above are the stored ones.
        EXPECT_TRUE(translator.getColour().hasGamma) << entry.name;
        // PNG stores gamma as an integer, the value times 100000, so 1/2.2 arrives rounded to
        // 0.45455; hence the tolerance.
        EXPECT_NEAR(translator.getColour().gamma, 0.45455, 1e-5) << entry.name;
    }
}

// tRNS on grey and RGB images (ImageMagick writes it only with palettes): the colour it names turns
// transparent, every other pixel is opaque; a palette's tRNS may be shorter than the palette.
TEST(TranslatorPNGTest, TransparencyChunkBecomesAlpha)
{
    struct Case {
        const char* what;
        int type;
        int depth;
        Bytes samples; // one row of 4 pixels, packed as the file stores them
        // Left empty, this and the next field mean that the file gets no such chunk.
        Bytes plte;
        // For grey and RGB, one 16-bit big-endian value per channel whatever the depth, so {0, 10}
        // names grey 10. For palettes, one alpha byte per entry, counted from the first.
        Bytes trns;
        PixelFormat format;
        // 16-bit samples come out low byte first: the stored 0x12, 0x34 is expected as 0x34, 0x12.
        Bytes expected;
    };
    // A tRNS chunk changes the expected format from RGB8 to RGBA8, as the two palette cases show.
    // In the first of them the alphas {7, 128} cover entries 0 and 1, and entry 2 falls back to
    // 255. In "grey 2" the byte 0b00011011 holds the samples 0, 1, 2, 3 from the high bits down;
    // tRNS names 2, so only the third pixel gets alpha 0.
    const Case cases[] = {
        {"grey 8",
         0,
         8,
         {10, 20, 10, 255},
         {},
         {0, 10},
         RGBA8,
         {10, 10, 10, 0, 20, 20, 20, 255, 10, 10, 10, 0, 255, 255, 255, 255}},
        // 2-bit samples 0, 1, 2, 3 scale to 0, 85, 170, 255.
        {"grey 2",
         0,
         2,
         {0b00011011},
         {},
         {0, 2},
         RGBA8,
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 0, 255, 255, 255, 255}},
        {"RGB 8",
         2,
         8,
         {1, 2, 3, 1, 2, 4, 1, 2, 3, 9, 9, 9},
         {},
         {0, 1, 0, 2, 0, 3},
         RGBA8,
         {1, 2, 3, 0, 1, 2, 4, 255, 1, 2, 3, 0, 9, 9, 9, 255}},
        {"grey 16",
         0,
         16,
         {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0, 0},
         {},
         {0x12, 0x34},
         RGBA16,
         {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0, 0x78, 0x56, 0x78, 0x56, 0x78, 0x56, 0xFF, 0xFF,
          0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0, 0,    0,    0,    0,    0,    0,    0xFF, 0xFF}},
        {"RGB 16",
         2,
         16,
         {0, 1, 0, 2, 0, 3, 0, 1, 0, 2, 0, 4, 0, 1, 0, 2, 0, 3, 1, 0, 1, 0, 1, 0},
         {},
         {0, 1, 0, 2, 0, 3},
         RGBA16,
         {1, 0, 2, 0, 3, 0, 0, 0, 1, 0, 2, 0, 4, 0, 0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0xFF, 0xFF}},
        {"palette 8, tRNS shorter than PLTE",
         3,
         8,
         {0, 1, 2, 1},
         {10, 11, 12, 20, 21, 22, 30, 31, 32},
         {7, 128},
         RGBA8,
         {10, 11, 12, 7, 20, 21, 22, 128, 30, 31, 32, 255, 20, 21, 22, 128}},
        {"palette 8 without tRNS",
         3,
         8,
         {0, 1, 2, 1},
         {10, 11, 12, 20, 21, 22, 30, 31, 32},
         {},
         RGB8,
         {10, 11, 12, 20, 21, 22, 30, 31, 32, 20, 21, 22}},
    };
    TranslatorPNG translator;
    for (const Case& c : cases) {
        test::PngBuilder builder;
        builder.width = 4;
        builder.depth = c.depth;
        builder.type = c.type;
        // PLTE goes in first because PNG requires a palette's tRNS to come after it.
        if (!c.plte.empty())
            builder.chunks.push_back({"PLTE", c.plte});
        if (!c.trns.empty())
            builder.chunks.push_back({"tRNS", c.trns});
        // Each PNG row starts with its filter type; 0 means unfiltered, so the samples that follow
        // are the pixels as they stand.
        builder.rows = {0};
        builder.rows.insert(builder.rows.end(), c.samples.begin(), c.samples.end());
        Pointer<Image> image = decode(builder.build(), translator);
        EXPECT_EQ(image->getFormat(), c.format) << c.what;
        EXPECT_TRUE(pixelsOf(image.get()) == c.expected) << c.what;
    }
}

// A minimal ICC profile that passes libpng's checks: a display profile of RGB data, no tags.
Bytes iccProfile()
{
    // The 128-byte ICC header and a 4-byte tag count left at zero. The word at offset 0 is the
    // profile's own size and has to match; the hostile cases overwrite exactly this word.
    Bytes profile(132, 0);
    test::setWord(profile, 0, 132);
    test::setWord(profile, 8, 0x02100000);
    // Copies 12 characters without the terminating null, which would spill into the next header
    // field.
    std::memcpy(&profile[12], "mntrRGB XYZ ", 12);
    std::memcpy(&profile[36], "acsp", 4);
    // The D50 illuminant.
    test::setWord(profile, 68, 0x0000F6D6);
    // The three words are X, Y and Z in 16.16 fixed point: Y is exactly 1.0, X is 63190 / 65536,
    // about 0.9642, and Z about 0.8249.
    test::setWord(profile, 72, 0x00010000);
    test::setWord(profile, 76, 0x0000D32D);
    return profile;
}

// gAMA, cHRM, iCCP and sRGB are reported as read; the samples stay as stored.
TEST(TranslatorPNGTest, ColourChunksAreReportedNotApplied)
{
    test::PngBuilder builder;
    builder.width = 2;
    builder.type = 2;
    Bytes gama;
    // Gamma 1.0 in units of 1/100000, far from the 0.45455 of ImageMagick's files. A translator
    // that applied gamma would be likely to change the samples checked below.
    test::putWord(gama, 100000);
    Bytes chrm;
    // The x and y of the white point, then of red, green and blue, in the same units: 31270 is
    // read back as 0.3127. The expected array below keeps this order.
    for (std::uint32_t value : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        test::putWord(chrm, value);
    // An iCCP chunk is the profile's name, a null, the compression method 0 and then the zlib
    // stream.
    Bytes iccp = {'d', 'i', 's', 'p', 'l', 'a', 'y', 0, 0};
    // NOTE: libpng wants 11 bytes of the chunk beyond its first 81: the profile is stored, not packed.
    const Bytes profile = test::compressBytes(iccProfile(), 0);
    iccp.insert(iccp.end(), profile.begin(), profile.end());
    builder.chunks = {{"gAMA", gama}, {"cHRM", chrm}, {"iCCP", iccp}};
    builder.rows = {0, 10, 100, 200, 255, 128, 1};
    TranslatorPNG translator;
    Pointer<Image> image = decode(builder.build(), translator);
    EXPECT_TRUE(pixelsOf(image.get()) == Bytes({10, 100, 200, 255, 128, 1}));
    const TranslatorPNG::Colour& colour = translator.getColour();
    EXPECT_TRUE(colour.hasGamma);
    EXPECT_DOUBLE_EQ(colour.gamma, 1.0);
    EXPECT_TRUE(colour.hasChromaticities);
    const double expected[8] = {0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(colour.chromaticities[i], expected[i], 1e-9) << i;
    EXPECT_EQ(colour.srgbIntent, -1);
    EXPECT_STREQ(colour.iccName.getText(), "display");
    EXPECT_TRUE(colour.iccProfile == iccProfile());

    // This read replaces the file with the profile: the intent changes from -1, which stands for
    // no sRGB chunk, to 1, and the old profile has to be gone.
    builder.chunks = {{"sRGB", {1}}};
    image = decode(builder.build(), translator);
    EXPECT_TRUE(pixelsOf(image.get()) == Bytes({10, 100, 200, 255, 128, 1}));
    EXPECT_EQ(translator.getColour().srgbIntent, 1);
    EXPECT_TRUE(translator.getColour().iccProfile.empty());

    // A file without colour chunks reports none, whatever the file before had.
    builder.chunks = {};
    image = decode(builder.build(), translator);
    EXPECT_FALSE(translator.getColour().hasGamma);
    EXPECT_FALSE(translator.getColour().hasChromaticities);
    EXPECT_EQ(translator.getColour().srgbIntent, -1);
}

// Each test file cut at 16 offsets, with each chunk's CRC flipped, with a bad zlib checksum, with sides
// of 0 and 2^31 and with 65535 x 65535 pixels.
TEST(TranslatorPNGTest, DamagedFilesAreRefusedWithAReason)
{
    Refusals refusals;
    for (const Entry& entry : manifest()) {
        const Bytes png = fileBytes(entry, ".png");
        const std::vector<test::Chunk> chunks = test::chunksOf(png);
        for (int k = 0; k < 16; ++k) {
            // Runs from 0, which is empty input, to 15/16 of the file. For 1600 bytes the cuts
            // fall at 0, 100, 200 and so on up to 1500, so the whole file is never among them.
            const std::size_t offset = png.size() * k / 16;
            refusals.expect(Bytes(png.begin(), png.begin() + std::ptrdiff_t(offset)),
                            entry.name + " cut at " + std::to_string(offset));
        }
        // The missing byte belongs to the CRC of the closing IEND chunk, when the pixels are
        // already complete. The translator has to read to the very end to notice.
        refusals.expect(Bytes(png.begin(), png.end() - 1), entry.name + " without its last byte");
        for (const test::Chunk& chunk : chunks) {
            Bytes flipped = png;
            // Flips the lowest bit of the stored CRC and leaves the chunk's data intact. Every
            // chunk takes its turn, so a wrong CRC is fatal even in ancillary chunks such as gAMA.
            flipped[chunk.crc() + 3] ^= 0x01;
            refusals.expect(flipped, entry.name + " with the CRC of " + chunk.type + " flipped");
        }
        // The zlib stream's Adler-32 checksum ends the last IDAT chunk.
        const test::Chunk* idat = test::findChunk(chunks, "IDAT", true);
        ASSERT_TRUE(idat) << entry.name;
        Bytes checksum = png;
        // The byte just before the CRC is the last of the chunk's data and so of the Adler-32
        // value. The CRC is then recomputed, which leaves the zlib checksum as the only thing
        // wrong.
        checksum[idat->crc() - 1] ^= 0x40;
        test::fixCrc(checksum, *idat);
        refusals.expect(checksum, entry.name + " with a bad zlib checksum");

        const struct {
            std::uint32_t width;
            std::uint32_t height;
        } sizes[] = {{0, 29}, {37, 0}, {0x80000000u, 29}, {37, 0x80000000u}, {65535, 65535}};
        // 65535 is a legal side by itself; it is the product, 4294836225 pixels, that has to be
        // refused. 0x80000000 is one more than the largest side PNG allows.
        for (const auto& size : sizes)
            refusals.expect(withIhdr(png, size.width, size.height),
                            entry.name + " as " + std::to_string(size.width) + " x " + std::to_string(size.height));
    }
}

TEST(TranslatorPNGTest, HostileChunksAreRefusedWithAReason)
{
    test::PngBuilder builder;
    builder.width = 2;
    builder.type = 2;
    builder.rows = {0, 1, 2, 3, 4, 5, 6};
    const Bytes good = builder.build();
    Refusals refusals;

    // Keyword, null and compression method 0; the compressed text follows.
    Bytes ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const Bytes bomb = test::zeroBomb(std::uint64_t{256} << 20);
    ztxt.insert(ztxt.end(), bomb.begin(), bomb.end());
    // Keyword and null, then 1 for compressed text, method 0, and two nulls that end an empty
    // language tag and an empty translated keyword.
    Bytes itxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 1, 0, 0, 0};
    itxt.insert(itxt.end(), bomb.begin(), bomb.end());
    // A sound profile, then far more data than it says it has.
    Bytes iccpBomb = {'b', 'o', 'm', 'b', 0, 0};
    // The stream begins with the valid 132-byte profile, so the header checks have nothing to
    // object to and the excess only appears on inflating further.
    const Bytes profileBomb = test::zeroBomb(std::uint64_t{256} << 20, iccProfile());
    iccpBomb.insert(iccpBomb.end(), profileBomb.begin(), profileBomb.end());
    // A profile that claims 2^31 - 1 bytes.
    Bytes claimed = iccProfile();
    // Only the size word lies: the stream holds 132 bytes. Memory reserved on the strength of the
    // claim would break the bound.
    test::setWord(claimed, 0, 0x7FFFFFFF);
    Bytes iccpClaim = {'b', 'i', 'g', 0, 0};
    const Bytes claimedStream = test::compressBytes(claimed, 0);
    iccpClaim.insert(iccpClaim.end(), claimedStream.begin(), claimedStream.end());
    // A profile that claims the limit and inflates to zeros beyond it.
    Bytes limit = iccProfile();
    // The claim is the limit itself and not a byte more, so a check for sizes above the limit lets
    // it through.
    test::setWord(limit, 0, TranslatorPNG::MAXIMUM_CHUNK_BYTES);
    Bytes iccpLimit = {'l', 'i', 'm', 'i', 't', 0, 0};
    const Bytes limitStream = test::zeroBomb(std::uint64_t{64} << 20, limit);
    iccpLimit.insert(iccpLimit.end(), limitStream.begin(), limitStream.end());
    // One byte over the limit and not compressed, so here the length of the chunk itself has to be
    // refused.
    const Bytes tooLarge(TranslatorPNG::MAXIMUM_CHUNK_BYTES + 1, 'x');

    const std::pair<const char*, std::pair<std::string, Bytes>> chunks[] = {
        {"zTXt bomb", {"zTXt", ztxt}},
        {"iTXt bomb", {"iTXt", itxt}},
        {"iCCP bomb", {"iCCP", iccpBomb}},
        {"iCCP claiming 2 GiB", {"iCCP", iccpClaim}},
        {"iCCP at the limit", {"iCCP", iccpLimit}},
        {"tEXt beyond the chunk limit", {"tEXt", tooLarge}},
    };
    // Each case starts from a copy of the sound file and adds a single chunk, so a refusal can
    // only come from that chunk.
    for (const auto& [what, extra] : chunks) {
        test::PngBuilder hostile = builder;
        hostile.chunks = {extra};
        refusals.expect(hostile.build(), what);
    }

    // The image data: more than the rows need, a bad zlib header, a stream that stops early.
    test::PngBuilder extra = builder;
    // Doubles the row data while the height stays the same, so the stream inflates to twice what
    // the header asks for.
    extra.rows.insert(extra.rows.end(), builder.rows.begin(), builder.rows.end());
    refusals.expect(extra.build(), "IDAT with an extra row");
    Bytes header = good;
    const std::vector<test::Chunk> goodChunks = test::chunksOf(good);
    const test::Chunk* idat = test::findChunk(goodChunks, "IDAT");
    // The low four bits of a zlib stream's first byte name the method, 8 for deflate; 0x79 has 9
    // there. The CRC is recomputed so that the fault is found in the stream and not in the chunk.
    header[idat->data()] = 0x79;
    test::fixCrc(header, *idat);
    refusals.expect(header, "IDAT with a bad zlib header");
    // Sides within the budget that the rest of the stream cannot hold.
    refusals.expect(withIhdr(good, 8192, 8192), "8192 x 8192 in a few bytes");
    // Not PNG at all.
    refusals.expect({'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "another signature");
    refusals.expect({}, "no bytes");
}

// Trouble in ancillary chunks the translator does not depend on drops the chunk, as libpng does.
TEST(TranslatorPNGTest, FaultsOfMinorChunksOnlyDropThem)
{
    test::PngBuilder builder;
    builder.width = 2;
    builder.rows = {0, 1, 2};
    Bytes gamma;
    test::putWord(gamma, 0);
    // Sound in itself: in the last case it is the number of such chunks that goes beyond what is
    // kept.
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
    // An RGB profile on a grey picture, and a profile header of zeros.
    Bytes rgbProfile = {'r', 'g', 'b', 0, 0};
    const Bytes rgbStream = test::compressBytes(iccProfile(), 0);
    rgbProfile.insert(rgbProfile.end(), rgbStream.begin(), rgbStream.end());
    Bytes zeroProfile = {'z', 'e', 'r', 'o', 0, 0};
    const Bytes zeroStream = test::compressBytes(Bytes(200, 0), 0);
    zeroProfile.insert(zeroProfile.end(), zeroStream.begin(), zeroStream.end());
    // In "quIt" the lower-case first letter marks the chunk as ancillary, so a reader may skip it.
    // With a capital it would be critical, and an unknown critical chunk has to stop the read.
    const std::pair<const char*, std::vector<std::pair<std::string, Bytes>>> cases[] = {
        {"a profile for another colour type", {{"iCCP", rgbProfile}}},
        {"a profile of zeros", {{"iCCP", zeroProfile}}},
        {"a gamma of 0", {{"gAMA", gamma}}},
        {"sRGB with an unknown intent", {{"sRGB", {9}}}},
        {"a tEXt chunk without a keyword", {{"tEXt", {0, 'x'}}}},
        {"an unknown ancillary chunk", {{"quIt", {1, 2, 3}}}},
        {"more text chunks than are kept",
         std::vector<std::pair<std::string, Bytes>>(TranslatorPNG::MAXIMUM_CACHED_CHUNKS + 10, {"tEXt", text})},
    };
    TranslatorPNG translator;
    for (const auto& [what, chunks] : cases) {
        test::PngBuilder file = builder;
        file.chunks = chunks;
        Pointer<Image> image = decode(file.build(), translator);
        // The grey samples 1 and 2 still arrive, each spread over three channels, so the fault
        // cost the chunk and not the picture. The checks below make sure that no half-read gamma
        // or profile is reported.
        EXPECT_TRUE(pixelsOf(image.get()) == Bytes({1, 1, 1, 2, 2, 2})) << what;
        EXPECT_FALSE(translator.getColour().hasGamma) << what;
        EXPECT_TRUE(translator.getColour().iccProfile.empty()) << what;
    }
}

TEST(TranslatorPNGTest, InputArrivingInSmallPiecesAndFailingStreams)
{
    const Entry entry = {"rgba16-interlaced", 6, 16, true, RGBA16};
    const Bytes png = fileBytes(entry, ".png");
    ASSERT_FALSE(png.empty());
    MemoryInputStream pieces(png);
    // Smaller than the 8-byte signature, so even that has to be gathered from more than one read.
    pieces.chunk = 7;
    TranslatorPNG translator;
    auto image = Pointer<Image>::adopt(translator.read(&pieces, -1));
    EXPECT_TRUE(pixelsOf(image.get()) == fileBytes(entry, ".ref"));

    // The failures fall at the first byte, inside IHDR, in the middle of the file and at the CRC
    // of IEND. In each place the stream's own FileReadException has to reach the caller and not be
    // turned into a format error.
    for (std::size_t failAt : {std::size_t(0), std::size_t(20), png.size() / 2, png.size() - 4}) {
        MemoryInputStream failing(png);
        failing.chunk = 100;
        failing.failAt = failAt;
        EXPECT_THROW(translator.read(&failing, -1), io::FileReadException) << failAt;
    }
    // The same translator has to decode the whole file again after four reads were broken off.
    image = decode(png, translator);
    EXPECT_TRUE(pixelsOf(image.get()) == fileBytes(entry, ".ref"));
}

// identify answers by the signature alone; the JPEG and DDS translators neither claim nor read PNG
// files, and this one neither claims nor reads theirs.
TEST(TranslatorPNGTest, ClaimsOnlyPngFiles)
{
    test::TempFolder folder;
    const Bytes png = fileBytes({"rgb8"}, ".png");
    // Start marker, JFIF header and end marker only: enough to be recognised as JPEG, with no
    // picture inside.
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xD9};
    // The 4-byte magic and 124-byte header of a DDS file, then 16 bytes of pixel data.
    Bytes dds(128 + 16, 0);
    const unsigned char start[] = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 0x07, 0x10, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    std::copy(std::begin(start), std::end(start), dds.begin());
    dds[84] = 21;
    // All 8 signature bytes and nothing else, which is enough for identify; the 7 bytes of
    // "short.png" are not.
    Bytes signatureOnly(png.begin(), png.begin() + 8);
    const struct {
        const char* name;
        // A reference, yet the temporary in the last entry stays valid: brace initialisation
        // extends its life to that of the array.
        const Bytes& bytes;
        bool isPng;
    } files[] = {{"a.png", png, true},
                 {"signature.png", signatureOnly, true},
                 {"a.jpg", jpeg, false},
                 {"a.dds", dds, false},
                 {"short.png", Bytes(png.begin(), png.begin() + 7), false}};
    TranslatorPNG translator;
    TranslatorJPG jpg;
    TranslatorDDS ddsTranslator;
    for (const auto& file : files) {
        test::writeBytes(folder.path(file.name), file.bytes);
        io::SystemFile* opened = io::SystemFile::open(folder.path(file.name).c_str(), io::SystemFile::READ);
        // identify has to look at the current position and not at the start of the file, so a PNG
        // is no longer one from byte 1. It also has to put the position back, since further
        // translators are asked about the same open file.
        for (std::int32_t position : {0, 1}) {
            opened->seek(position, io::SEEK_BEGIN);
            EXPECT_EQ(translator.identify(opened), file.isPng && position == 0) << file.name << " at " << position;
            EXPECT_EQ(opened->getPosition(), std::uint32_t(position)) << file.name;
            if (file.isPng) {
                EXPECT_FALSE(jpg.identify(opened)) << file.name;
                EXPECT_FALSE(ddsTranslator.identify(opened)) << file.name;
            }
        }
        // The file is held by a plain pointer, so it has to be released by hand in each round,
        // after the last translator has looked at it.
        opened->release();
    }
    MemoryInputStream asJpeg(png);
    EXPECT_THROW(jpg.read(&asJpeg, -1), io::TranslatorFormatException);
    MemoryInputStream asDds(png);
    EXPECT_THROW(ddsTranslator.read(&asDds, -1), io::TranslatorFormatException);
    // A read that succeeds gives nullopt, which value_or turns into an empty string, so this fails
    // both when the file is accepted and when the reason is blank.
    EXPECT_NE(refusal(jpeg).value_or(""), "");
    EXPECT_NE(refusal(dds).value_or(""), "");
}

namespace {

// The picture ImageMagick's files were made from, as an RGBA8 bitmap, or in another 8-bit layout.
Pointer<Image> sourcePicture(PixelFormat format)
{
    // The source has four channels, and the copy below steps through it 4 bytes at a time whatever
    // the target format is.
    const test::Picture source = test::readNetpbm(FILES + "/source.pam");
    EXPECT_EQ(source.channels, 4);
    auto image = Pointer<Image>::adopt(new Bitmap(format, source.width, source.height));
    unsigned char* pixels = image->lock();
    const int channels = bytesPerPixel(format);
    const bool swapped = format == BGR8 || format == BGRA8;
    for (std::size_t i = 0; i < std::size_t(source.width) * source.height; ++i)
        for (int c = 0; c < channels; ++c) {
            // Swaps red and blue for the BGR layouts: channels 0, 1, 2 are taken from 2, 1, 0, and
            // alpha at 3 stays in place. For three-channel formats the loop stops before alpha,
            // which drops it.
            const int from = swapped && c < 3 ? 2 - c : c;
            // The pixel index runs on across row ends, so this relies on rows that follow each
            // other without padding.
            pixels[i * channels + c] = source.pixels[i * 4 + from];
        }
    image->unlock();
    return image;
}

// Uses a new translator each time, so a level set for one call does not carry over to the next. A
// failed write is reported, but whatever bytes arrived are still returned.
Bytes encode(Image* image, int level = TranslatorPNG::DEFAULT_COMPRESSION_LEVEL)
{
    TranslatorPNG translator;
    translator.setCompressionLevel(level);
    test::MemoryOutputStream stream;
    EXPECT_TRUE(translator.write(&stream, image));
    return stream.bytes;
}

} // namespace

// What is written reads back the same, here and in ImageMagick, at every compression level.
TEST(TranslatorPNGTest, WrittenFilesReadBackEqual)
{
    // PNG stores colour as red, green, blue, so the BGR layouts come back as their RGB
    // counterparts. The pixels are therefore compared with the source built in the readAs format,
    // not in the one that was written.
    const struct {
        PixelFormat format;
        PixelFormat readAs;
        const char* what;
    } cases[] = {{RGB8, RGB8, "RGB8"}, {BGR8, RGB8, "BGR8"}, {RGBA8, RGBA8, "RGBA8"}, {BGRA8, RGBA8, "BGRA8"}};
    test::TempFolder folder;
    TranslatorPNG translator;
    for (const auto& c : cases)
        for (int level : {0, 6, 9}) {
            const std::string what = std::string(c.what) + " at level " + std::to_string(level);
            Pointer<Image> image = sourcePicture(c.format);
            const Bytes png = encode(image.get(), level);
            Pointer<Image> back = decode(png, translator);
            EXPECT_EQ(back->getFormat(), c.readAs) << what;
            EXPECT_EQ(translator.getBitDepth(), 8) << what;
            EXPECT_FALSE(image->isLocked()) << what;
            EXPECT_TRUE(pixelsOf(back.get()) == pixelsOf(sourcePicture(c.readAs).get())) << what;
#ifndef _WIN32
            // ImageMagick sees no pixel differ from the picture the bytes came from.
            test::writeBytes(folder.path("written.png"), png);
            Pointer<Image> expected = sourcePicture(c.readAs);
            const bool alpha = c.readAs == RGBA8;
            // P6 has no alpha channel, so RGBA pictures need the PAM header. Both headers spell
            // out 37 x 29 and have to change if the source picture does.
            std::string header = alpha ? "P7\nWIDTH 37\nHEIGHT 29\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                                       : "P6\n37 29\n255\n";
            Bytes netpbm(header.begin(), header.end());
            const Bytes pixels = pixelsOf(expected.get());
            netpbm.insert(netpbm.end(), pixels.begin(), pixels.end());
            test::writeBytes(folder.path(alpha ? "expected.pam" : "expected.ppm"), netpbm);
            // compare prints the number of differing pixels to its error output and the difference
            // image goes to null:. The redirection inside the parentheses joins that output to the
            // one saved in ae.txt, which has to read exactly 0.
            EXPECT_TRUE(test::run("(/usr/bin/compare -metric AE " + folder.path("written.png") + " " +
                                  folder.path(alpha ? "expected.pam" : "expected.ppm") + " null: 2>&1) >" +
                                  folder.path("ae.txt")))
                << what;
            EXPECT_EQ(folder.contents("ae.txt"), "0") << what;
#endif
        }
    // The level reaches zlib: stored blocks at 0 take more than the raw pixels.
    Pointer<Image> image = sourcePicture(RGBA8);
    // 37 x 29 pixels of 4 bytes are 4292 bytes. Stored blocks add a filter byte per row and the
    // chunk framing on top, so level 0 has to come out larger and level 9 smaller.
    const std::size_t raw = std::size_t(image->getRowBytes()) * image->getHeight();
    EXPECT_GT(encode(image.get(), 0).size(), raw);
    EXPECT_LT(encode(image.get(), 9).size(), raw);
    // Levels outside 0 to 9 are clamped to the nearer end, not rejected.
    translator.setCompressionLevel(42);
    EXPECT_EQ(translator.getCompressionLevel(), 9);
    translator.setCompressionLevel(-1);
    EXPECT_EQ(translator.getCompressionLevel(), 0);
}

// Separates two kinds of failure: what the translator cannot write, or a destination that takes
// too little, answers false, while an exception from the stream passes through. In either case the
// image must not stay locked.
TEST(TranslatorPNGTest, WhatCannotBeWrittenAnswersFalse)
{
    TranslatorPNG translator;
    for (PixelFormat format : {RGBA16, INDEX8, ALPHA8, RGB565, DXT1}) {
        Bitmap image(format, 4, 4);
        test::MemoryOutputStream stream;
        EXPECT_FALSE(translator.write(&stream, &image)) << format;
        // The format has to be turned down before the signature goes out, or the caller would be
        // left with the beginning of a useless file.
        EXPECT_TRUE(stream.bytes.empty()) << format;
        EXPECT_FALSE(image.isLocked()) << format;
    }
    Bitmap empty(RGB8, 0, 0);
    test::MemoryOutputStream stream;
    EXPECT_FALSE(translator.write(&stream, &empty));
    EXPECT_FALSE(translator.write(&stream, nullptr));
    Bitmap image(RGB8, 4, 4);
    EXPECT_FALSE(translator.write(nullptr, &image));

    // A destination that takes only part of the file, one that fails outright.
    Pointer<Image> picture = sourcePicture(RGBA8);
    // Room for nothing, for just the 8-byte signature, and for part of what follows, so the short
    // write is met at different stages of writing.
    for (std::size_t room : {std::size_t(0), std::size_t(8), std::size_t(100)}) {
        test::MemoryOutputStream full;
        full.room = room;
        EXPECT_FALSE(translator.write(&full, picture.get())) << room;
        EXPECT_FALSE(picture->isLocked()) << room;
    }
    test::MemoryOutputStream failing;
    // Fails after the signature and the 25 bytes of IHDR have gone out, when writing is well under
    // way and the image may be locked.
    failing.failAt = 50;
    EXPECT_THROW(translator.write(&failing, picture.get()), io::FileWriteException);
    EXPECT_FALSE(picture->isLocked());
    // The picture itself is still usable after all the failed writes.
    EXPECT_FALSE(encode(picture.get()).empty());
}
