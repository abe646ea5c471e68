#include "FuzzSeeds.h"
#include "MemoryInputStream.h"
#include "TestFiles.h"
#include "support/Watchdog.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/TranslatorFormatException.h>

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::graphics;
using tessera::test::MemoryInputStream;
using tessera::test::Picture;

namespace {

// A picture with edges, gradients and colour, of a size that is no multiple of the 8 and 16 pixel blocks.
Picture testPicture(int width, int height, int channels)
{
    Picture picture{width, height, channels, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cells of 6 x 5 pixels, so that their edges mostly fall inside the compression
            // blocks. Pixel (6, 0) is in cell 1 + 0, an odd sum, and gets 30 instead of 220.
            const bool square = ((x / 6) + (y / 5)) % 2 == 0;
            // Red rises from left to right, green is the checkerboard and blue rises from top to
            // bottom. A grey picture uses the mean of the first two.
            const unsigned char values[3] = {static_cast<unsigned char>(x * 255 / width),
                                             static_cast<unsigned char>(square ? 220 : 30),
                                             static_cast<unsigned char>(y * 255 / height)};
            for (int c = 0; c < channels; ++c)
                picture.pixels.push_back(channels == 1 ? static_cast<unsigned char>((values[0] + values[1]) / 2)
                                                       : values[c]);
        }
    return picture;
}

// A JPEG written with libjpeg's compressor; full chroma keeps the colour components at full resolution
// (4:4:4) instead of halving them both ways.
std::vector<unsigned char> compress(const Picture& picture, bool progressive, int quality = 85, bool fullChroma = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = picture.channels;
    info.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (fullChroma)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(&picture.pixels[info.next_scanline * picture.width * picture.channels]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The binary Netpbm header for the picture: P6 for three channels, otherwise P5 for grey. One
// newline separates the maximum value from the pixels.
std::string netpbmHeader(const Picture& picture)
{
    if (picture.channels == 3)
        return "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    return "P5\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
}

// What djpeg decodes from the same bytes, as RGB. It exits with 2 after a warning, such as a premature
// end of the file.
Picture djpeg(const test::TempFolder& folder, const std::vector<unsigned char>& jpeg)
{
    test::writeBytes(folder.path("in.jpg"), jpeg);
    // The option -rgb makes greyscale files come out with three channels too, as the translator
    // delivers them. Both file names are reused, so a call replaces the files of the one before.
    const int status =
        test::runStatus("djpeg -rgb -pnm -outfile " + folder.path("out.ppm") + " " + folder.path("in.jpg"));
    // A function that returns a value cannot use ASSERT_TRUE, so a failure is recorded and the
    // function goes on.
    EXPECT_TRUE(status == 0 || status == 2) << "djpeg exit code " << status;
    return test::readNetpbm(folder.path("out.ppm"));
}

// Decodes with djpeg first, then with the given translator. A failed ASSERT leaves only this
// helper; the calling test continues with its next picture.
void expectSameAsDjpeg(TranslatorJPG& translator, const test::TempFolder& folder,
                       const std::vector<unsigned char>& jpeg, const std::string& what)
{
    const Picture expected = djpeg(folder, jpeg);
    test::recordSeed("jpg", jpeg);
    MemoryInputStream stream(jpeg);
    auto image = Pointer<Image>::adopt(translator.read(&stream, -1));
    ASSERT_TRUE(image) << what;
    // Greyscale input must arrive as RGB8 as well.
    EXPECT_EQ(image->getFormat(), RGB8) << what;
    EXPECT_EQ(image->getNext(), nullptr) << what;
    EXPECT_FALSE(image->isLocked()) << what;
    ASSERT_EQ(image->getWidth(), expected.width) << what;
    ASSERT_EQ(image->getHeight(), expected.height) << what;
    ASSERT_EQ(image->getRowBytes(), expected.width * 3) << what;
    const unsigned char* pixels = image->lock();
    // The length comes from djpeg's picture. That is within the image because width, height and
    // row size were asserted to be equal just before.
    const std::vector<unsigned char> decoded(pixels, pixels + expected.pixels.size());
    image->unlock();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
    EXPECT_TRUE(decoded == expected.pixels) << what << ": pixels differ from djpeg's";
}

// Writes the picture as a Netpbm file and has ImageMagick convert it. The options stand between
// input and output and so control how the JPEG is written. The result is returned as bytes, since
// the next call overwrites the files.
std::vector<unsigned char> viaImageMagick(const test::TempFolder& folder, const Picture& picture,
                                          const std::string& options)
{
    std::vector<unsigned char> source;
    const std::string header = netpbmHeader(picture);
    source.assign(header.begin(), header.end());
    source.insert(source.end(), picture.pixels.begin(), picture.pixels.end());
    test::writeBytes(folder.path("source.pnm"), source);
    EXPECT_TRUE(
        test::run("/usr/bin/convert " + folder.path("source.pnm") + " " + options + " " + folder.path("magick.jpg")));
    return test::readBytes(folder.path("magick.jpg"));
}

// The same file with the size in its frame header replaced: the data then covers only the top left corner,
// and the decoder fills in the rest.
std::vector<unsigned char> announcing(std::vector<unsigned char> jpeg, unsigned width, unsigned height)
{
    std::size_t frame = 0;
    while (frame + 8 < jpeg.size() && !(jpeg[frame] == 0xFF && (jpeg[frame + 1] == 0xC0 || jpeg[frame + 1] == 0xC2)))
        ++frame;
    EXPECT_LT(frame + 8, jpeg.size()) << "no frame header";
    // Height and width follow the marker's length and precision.
    jpeg[frame + 5] = static_cast<unsigned char>(height >> 8);
    jpeg[frame + 6] = static_cast<unsigned char>(height);
    jpeg[frame + 7] = static_cast<unsigned char>(width >> 8);
    jpeg[frame + 8] = static_cast<unsigned char>(width);
    return jpeg;
}

struct Scan {
    // From the start-of-scan marker to the next marker after the scan's data.
    std::size_t begin, end;
    // The first coefficient of the scan's band: 0 for DC scans.
    int bandStart;
};

std::vector<Scan> scansOf(const std::vector<unsigned char>& jpeg)
{
    std::vector<Scan> scans;
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xD9) {
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] != 0xDA) {
            i += 2 + length;
            continue;
        }
        const int components = jpeg[i + 4];
        const int bandStart = jpeg[i + 5 + 2 * components];
        std::size_t end = i + 2 + length;
        // Entropy data ends at a marker that is neither a stuffed zero nor a restart.
        while (end + 1 < jpeg.size() && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
            ++end;
        scans.push_back({i, end, bandStart});
        i = end;
    }
    return scans;
}

// A progressive file with its last AC scan repeated until it has `total` scans. libjpeg warns about the
// bogus progression and decodes each repeat again: a pass over the whole picture for a few bytes.
std::vector<unsigned char> withScans(const std::vector<unsigned char>& jpeg, int total)
{
    const std::vector<Scan> scans = scansOf(jpeg);
    const Scan* ac = nullptr;
    for (const Scan& scan : scans)
        if (scan.bandStart > 0)
            ac = &scan;
    EXPECT_TRUE(ac) << "no AC scan";
    EXPECT_LE(scans.size(), std::size_t(total));
    const auto cut = static_cast<std::ptrdiff_t>(scans.back().end);
    std::vector<unsigned char> bytes(jpeg.begin(), jpeg.begin() + cut);
    for (std::size_t n = scans.size(); n < std::size_t(total); ++n)
        bytes.insert(bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(ac->begin),
                     jpeg.begin() + static_cast<std::ptrdiff_t>(ac->end));
    bytes.insert(bytes.end(), jpeg.begin() + cut, jpeg.end());
    return bytes;
}

// What a read answers: the picture's size, or the message of the TranslatorFormatException.
std::string outcome(TranslatorJPG& translator, const std::vector<unsigned char>& jpeg)
{
    test::recordSeed("jpg", jpeg);
    MemoryInputStream stream(jpeg);
    try {
        auto image = Pointer<Image>::adopt(translator.read(&stream, -1));
        return std::to_string(image->getWidth()) + " x " + std::to_string(image->getHeight());
    } catch (const io::TranslatorFormatException& exception) {
        return exception.toString().getText();
    }
}

} // namespace

TEST(TranslatorJPGTest, ClassName)
{
    TranslatorJPG translator;
    EXPECT_EQ(translator.getClassName(), "Object:Translator:TranslatorJPG");
    Bitmap image(RGB8, 1, 1);
    EXPECT_FALSE(translator.write(nullptr, &image));
}

TEST(TranslatorJPGTest, DecodesLikeDjpeg)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    // Neither side of the two pictures is a multiple of 8, so the blocks at the right and bottom
    // edges are only partly used.
    const Picture colour = testPicture(37, 23, 3);
    const Picture grey = testPicture(29, 17, 1);
    expectSameAsDjpeg(translator, folder, compress(colour, false), "libjpeg baseline");
    expectSameAsDjpeg(translator, folder, compress(colour, true), "libjpeg progressive");
    expectSameAsDjpeg(translator, folder, compress(grey, false), "libjpeg greyscale");
    expectSameAsDjpeg(translator, folder, compress(grey, true), "libjpeg progressive greyscale");
    expectSameAsDjpeg(translator, folder, viaImageMagick(folder, colour, "-quality 90"), "ImageMagick baseline");
    expectSameAsDjpeg(translator, folder, viaImageMagick(folder, colour, "-interlace JPEG"), "ImageMagick progressive");
    expectSameAsDjpeg(translator, folder, viaImageMagick(folder, colour, "-colorspace Gray"), "ImageMagick greyscale");
    // Colour at full resolution, in contrast to 2x2 below, where it is stored at half the width
    // and height.
    expectSameAsDjpeg(translator, folder, viaImageMagick(folder, colour, "-sampling-factor 1x1"), "ImageMagick 4:4:4");
    expectSameAsDjpeg(translator, folder,
                      viaImageMagick(folder, colour, "-sampling-factor 2x2 -define jpeg:restart-interval=1"),
                      "ImageMagick 4:2:0 with restart markers");
}

TEST(TranslatorJPGTest, TopRowComesFirst)
{
    // The upper eight rows have strong red and the lower eight almost none, so a picture decoded
    // upside down swaps the two values checked below.
    Picture picture{16, 16, 3, {}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.pixels.insert(picture.pixels.end(), {static_cast<unsigned char>(y < 8 ? 250 : 5), 128, 128});
    MemoryInputStream stream(compress(picture, false, 100));
    TranslatorJPG translator;
    auto image = Pointer<Image>::adopt(translator.read(&stream, -1));
    const unsigned char* pixels = image->lock();
    EXPECT_GT(pixels[0], 200);
    // The first pixel of the last row: with 48 bytes per row this is byte 720.
    EXPECT_LT(pixels[15 * image->getRowBytes()], 50);
    image->unlock();
}

TEST(TranslatorJPGTest, EmptyAndForeignInputAreRejected)
{
    TranslatorJPG translator;
    const std::vector<std::vector<unsigned char>> inputs = {
        {},
        {'D', 'D', 'S', ' ', 0, 0, 0, 0},
        std::vector<unsigned char>(5000, 0xFF),
    };
    // One translator takes all inputs in turn, so each rejection must leave it ready for the next.
    for (const auto& bytes : inputs) {
        test::recordSeed("jpg", bytes);
        MemoryInputStream stream(bytes);
        EXPECT_THROW(translator.read(&stream, -1), io::TranslatorFormatException) << bytes.size() << " bytes";
    }
    // Cut inside the header: the supplied end-of-image marker leaves no picture.
    std::vector<unsigned char> header = compress(testPicture(8, 8, 3), false);
    // The 40 bytes still start like a JPEG, so the signature alone is not enough to accept the
    // file.
    header.resize(40);
    MemoryInputStream stream(header);
    EXPECT_THROW(translator.read(&stream, -1), io::TranslatorFormatException);
}

TEST(TranslatorJPGTest, TruncatedFileGivesWhatWasDecoded)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    std::vector<unsigned char> jpeg = compress(testPicture(64, 48, 3), false);
    // Keeps the first 60 percent of the file, so the scan data breaks off and the lower part of
    // the picture is missing.
    jpeg.resize(jpeg.size() * 6 / 10);
    // djpeg completes the stream the same way, after the same warning.
    expectSameAsDjpeg(translator, folder, jpeg, "truncated baseline");
    std::vector<unsigned char> progressive = compress(testPicture(64, 48, 3), true);
    // A progressive file spreads the picture over several scans, so cutting it in half takes away
    // later scans and with them detail.
    progressive.resize(progressive.size() / 2);
    expectSameAsDjpeg(translator, folder, progressive, "truncated progressive");
}

// A marker whose length runs past the end of the file: the skip lands on the supplied end marker as
// libjpeg's own file source does, for both parities of the length.
TEST(TranslatorJPGTest, TruncatedInsideAMarker)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    const std::vector<unsigned char> progressive = compress(testPicture(64, 48, 3), true);
    // The start of the third scan.
    std::size_t scan = 0;
    // Looks for the third FF DA, which starts a scan. The break skips the increment, so scan stays
    // on the FF. With fewer than three scans the loop runs to the end and the assertion below
    // fails.
    for (int seen = 0; scan + 1 < progressive.size() && seen < 3; ++scan)
        if (progressive[scan] == 0xFF && progressive[scan + 1] == 0xDA && ++seen == 3)
            break;
    ASSERT_LT(scan + 1, progressive.size());
    for (unsigned char lengthLow : {0xFF, 0xFE, 0x10}) {
        std::vector<unsigned char> cut(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(scan));
        // A comment marker, FF FE, with its length high byte first: 0x7FFF is 32767, but only
        // three bytes of text follow.
        cut.insert(cut.end(), {0xFF, 0xFE, 0x7F, lengthLow, 'a', 'b', 'c'});
        expectSameAsDjpeg(translator, folder, cut,
                          "comment cut between scans, length low byte " + std::to_string(lengthLow));
    }
    const std::vector<unsigned char> baseline = compress(testPicture(40, 40, 3), false);
    // Drops the two bytes of the end-of-image marker, so that the unfinished comment comes
    // directly after the complete scan data.
    std::vector<unsigned char> trailing(baseline.begin(), baseline.end() - 2);
    trailing.insert(trailing.end(), {0xFF, 0xFE, 0xFF, 0xFF, 'x'});
    expectSameAsDjpeg(translator, folder, trailing, "comment cut after the scan");
}

// A header may announce up to 65500 x 65500 pixels: more RGB bytes than an image's 32-bit sizes hold.
TEST(TranslatorJPGTest, PictureTooLargeForAnImageIsRejected)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    const std::vector<unsigned char> good = compress(testPicture(16, 16, 3), false);
    std::vector<unsigned char> huge = good;
    std::size_t frame = 0;
    // Finds the baseline frame header, FF C0, and stops on its first byte.
    while (frame + 1 < huge.size() && !(huge[frame] == 0xFF && huge[frame + 1] == 0xC0))
        ++frame;
    // The last byte changed below is at offset 8: two bytes of marker, two of length, one of
    // precision, then two each for height and width.
    ASSERT_LT(frame + 8, huge.size());
    // Height and width follow the marker's length and precision.
    huge[frame + 5] = 0xFF;
    // FF DC is 65500. At three bytes per pixel the picture would take 12,870,750,000 bytes, while
    // 32 bits end at 4,294,967,295.
    huge[frame + 6] = 0xDC;
    huge[frame + 7] = 0xFF;
    huge[frame + 8] = 0xDC;
    test::recordSeed("jpg", huge);
    MemoryInputStream stream(huge);
    EXPECT_THROW(translator.read(&stream, -1), io::TranslatorFormatException);
    // The rejection must not leave the translator with anything from the oversized picture.
    expectSameAsDjpeg(translator, folder, good, "after a picture too large");
}

TEST(TranslatorJPGTest, UsableAgainAfterAFailedRead)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    const std::vector<unsigned char> good = compress(testPicture(37, 23, 3), false);
    // Repeated so that a failure also follows a good read, not just a fresh translator.
    for (int round = 0; round < 3; ++round) {
        MemoryInputStream empty({});
        EXPECT_THROW(translator.read(&empty, -1), io::TranslatorFormatException);
        // A failure after decoding has started, in the middle of the scan data.
        std::vector<unsigned char> corrupt = good;
        ASSERT_GT(corrupt.size(), 16u);
        // Overwrites the second half but keeps the end-of-image marker in the last two bytes.
        for (std::size_t i = corrupt.size() / 2; i < corrupt.size() - 2; ++i)
            corrupt[i] = 0xFF;
        // Turns the start of the filled part into FF C0, a frame header in the middle of the scan
        // data.
        corrupt[corrupt.size() / 2 + 1] = 0xC0;
        MemoryInputStream broken(corrupt);
        // Both outcomes are accepted, an image or a format exception; another exception type would
        // fail the test. A returned image is released at once, as nothing keeps the adopted
        // pointer.
        try {
            Pointer<Image>::adopt(translator.read(&broken, -1));
        } catch (const io::TranslatorFormatException&) {
        }
        expectSameAsDjpeg(translator, folder, good, "after failures");
    }
}

TEST(TranslatorJPGTest, StreamFailuresPassThroughAndLeaveItUsable)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    TranslatorJPG translator;
    const std::vector<unsigned char> good = compress(testPicture(64, 64, 3), false);
    // The first round fails on the very first read, the second when half of the file has been
    // delivered.
    for (std::size_t failAt : {std::size_t(0), good.size() / 2}) {
        MemoryInputStream stream(good);
        // Small reads make the second failure happen: the stream compares failAt before reading,
        // and a single large read could hand out the whole file.
        stream.chunk = 100;
        stream.failAt = failAt;
        // The stream's exception has to keep its type on the way through the decoder and not turn
        // into a format exception.
        EXPECT_THROW(translator.read(&stream, -1), io::FileReadException) << failAt;
    }
    expectSameAsDjpeg(translator, folder, good, "after stream failures");
}

TEST(TranslatorJPGTest, InputArrivingInSmallPieces)
{
    TESSERA_NEEDS_HOST_TOOLS();
    test::TempFolder folder;
    const std::vector<unsigned char> jpeg = compress(testPicture(37, 23, 3), true);
    const Picture expected = djpeg(folder, jpeg);
    MemoryInputStream stream(jpeg);
    // Seven bytes are less than most JPEG segments need, so markers, tables and scan data are
    // split across reads.
    stream.chunk = 7;
    TranslatorJPG translator;
    auto image = Pointer<Image>::adopt(translator.read(&stream, -1));
    const unsigned char* pixels = image->lock();
    // Must equal djpeg's result for the same file, which was read without such a limit.
    EXPECT_TRUE(std::vector<unsigned char>(pixels, pixels + expected.pixels.size()) == expected.pixels);
    image->unlock();
}

// A few header bytes announce the size: a picture over the budget is refused before the decoder allocates
// (20000 x 20000 took 2 GB and more before), and a picture that needs more decoder memory than the limit
// (a progressive one keeps every coefficient) is refused by libjpeg's memory manager.
TEST(TranslatorJPGTest, PicturesBeyondTheBudgetsAreRefusedBeforeDecoding)
{
    test::Watchdog watchdog;
    const Picture small = testPicture(16, 16, 3);
    const std::vector<unsigned char> baseline = compress(small, false);
    const std::vector<unsigned char> progressive = compress(small, true);
    const std::vector<unsigned char> progressiveFull = compress(small, true, 85, true);
    static_assert(TranslatorJPG::MAXIMUM_PIXELS == 8192 * 4096);
    const std::string tooLarge = " pixels, more than the 33554432 pixels a translator decodes.";
    const std::string tooMuchMemory =
        " pixels needs more than the 134217728 bytes of decoder memory a translator allows.";
    struct Case {
        const char* what;
        std::vector<unsigned char> jpeg;
        std::string expected;
    };
    const Case cases[] = {
        {"progressive 20000 x 20000", announcing(progressive, 20000, 20000),
         "The JPEG picture is 20000 x 20000" + tooLarge},
        {"baseline 20000 x 20000", announcing(baseline, 20000, 20000), "The JPEG picture is 20000 x 20000" + tooLarge},
        {"baseline 65500 x 65500", announcing(baseline, 65500, 65500), "The JPEG picture is 65500 x 65500" + tooLarge},
        {"one pixel row over", announcing(baseline, 8192, 4097), "The JPEG picture is 8192 x 4097" + tooLarge},
        {"long and thin", announcing(progressive, 65500, 513), "The JPEG picture is 65500 x 513" + tooLarge},
        {"at the pixel budget", announcing(baseline, 8192, 4096), "8192 x 4096"},
        {"progressive 4:4:4 at the pixel budget", announcing(progressiveFull, 8192, 4096),
         "The JPEG picture of 8192 x 4096" + tooMuchMemory},
        {"progressive 4:4:4 within the memory limit", announcing(progressiveFull, 4096, 4096), "4096 x 4096"},
    };
    TranslatorJPG translator;
    for (const Case& c : cases)
        EXPECT_EQ(outcome(translator, c.jpeg), c.expected) << c.what;
    EXPECT_EQ(outcome(translator, baseline), "16 x 16") << "after the refusals";
}

// Each scan passes over the whole picture, so one AC scan repeated 30 000 times kept a read busy for
// 43 s: the scan after the limit is refused.
TEST(TranslatorJPGTest, ScansBeyondTheLimitAreRefused)
{
    test::Watchdog watchdog;
    static_assert(TranslatorJPG::MAXIMUM_SCANS == 100);
    const std::vector<unsigned char> progressive = compress(testPicture(64, 48, 3), true);
    const std::string refused = "The JPEG data has more than 100 scans, the most a translator decodes.";
    struct Case {
        int scans;
        std::string expected;
    };
    const Case cases[] = {{100, "64 x 48"}, {101, refused}, {30000, refused}};
    TranslatorJPG translator;
    for (const Case& c : cases)
        EXPECT_EQ(outcome(translator, withScans(progressive, c.scans)), c.expected) << c.scans << " scans";
    EXPECT_EQ(outcome(translator, progressive), "64 x 48") << "after the refusals";
}
