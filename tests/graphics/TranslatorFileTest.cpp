/*
 * Tests image reading on real files in a temporary folder: first the DDS and JPEG translators
 * directly, then ImageFile, which picks a translator by asking each whether it recognises the
 * file. smallJpeg and smallDds supply the contents, and the tests store them under fitting or
 * misleading names. The last test registers a translator that claims every file, and nothing here
 * removes it again. The test that expects notes.txt to be refused therefore has to run before it
 * within one process.
 */
#include "TestFiles.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/ImageFile.h>
#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/FileOpenException.h>
#include <tessera/io/SystemFile.h>
#include <tessera/io/TranslatorFormatException.h>
#include <tessera/object/Pointer.h>

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <memory>

using namespace tessera;
using namespace tessera::graphics;

namespace {

// Gives the reference back through release instead of deleting the file, so that unique_ptr can
// hold a reference-counted object.
struct FileRelease {
    void operator()(io::SystemFile* file) const { file->release(); }
};
using FileHandle = std::unique_ptr<io::SystemFile, FileRelease>;

FileHandle open(const std::string& path)
{
    return FileHandle(io::SystemFile::open(path.c_str(), io::SystemFile::READ));
}

std::vector<unsigned char> smallJpeg()
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates the memory itself and stores its address and size
    // here. They are final only after jpeg_finish_compress, and the memory outlives the
    // compressor, so it is freed by hand below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 5;
    info.image_height = 3;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, which must be set before this call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // Red throughout, so that chroma subsampling keeps it red.
    unsigned char row[15] = {200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10};
    // libjpeg advances next_scanline itself; the same row is written three times.
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row;
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

std::vector<unsigned char> smallDds()
{
    // The header, then 2 x 2 pixels of 4 bytes.
    std::vector<unsigned char> bytes(128 + 2 * 2 * 4, 0x33);
    // Clears the header only, leaving 0x33 in the 16 pixel bytes for the tests to recognise.
    std::fill(bytes.begin(), bytes.begin() + 128, 0);
    const unsigned char start[] = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 0x07, 0x10, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    std::copy(std::begin(start), std::end(start), bytes.begin());
    // The low byte of the format word; the other three stay zero. The bit count is zero too, so
    // this word alone selects BGRA8.
    bytes[84] = 21;
    return bytes;
}

} // namespace

// identify answers by the signature and leaves the position where it was, whatever the answer.
TEST(TranslatorFileTest, IdentifyKeepsThePosition)
{
    test::TempFolder folder;
    std::vector<unsigned char> jpeg = smallJpeg();
    test::writeBytes(folder.path("a.jpg"), jpeg);
    test::writeBytes(folder.path("a.dds"), smallDds());
    test::writeBytes(folder.path("short"), {'D', 'D', 'S'});
    test::writeBytes(folder.path("empty"), {});
    // A DDS signature three bytes into the file.
    std::vector<unsigned char> shifted = {1, 2, 3};
    const std::vector<unsigned char> ddsBytes = smallDds();
    shifted.insert(shifted.end(), ddsBytes.begin(), ddsBytes.end());
    test::writeBytes(folder.path("shifted"), shifted);

    struct Case {
        const char* file;
        std::int32_t position;
        bool dds;
        bool jpg;
    };
    // The shifted file is recognised at position 3 but not at 0, so identify must look at the
    // current position and not at the start of the file. For the same reason the JPEG is not
    // recognised from its second byte on.
    const Case cases[] = {
        {"a.dds", 0, true, false},  {"a.jpg", 0, false, true},   {"short", 0, false, false},
        {"empty", 0, false, false}, {"shifted", 3, true, false}, {"shifted", 0, false, false},
        {"a.jpg", 1, false, false},
    };
    TranslatorDDS dds;
    TranslatorJPG jpg;
    for (const Case& c : cases) {
        FileHandle file = open(folder.path(c.file));
        file->seek(c.position, io::SEEK_BEGIN);
        EXPECT_EQ(dds.identify(file.get()), c.dds) << c.file << " at " << c.position;
        // Checked between the two calls because they share one file: if the first moved the
        // position, the second would judge the wrong bytes.
        EXPECT_EQ(file->getPosition(), std::uint32_t(c.position)) << c.file;
        EXPECT_EQ(jpg.identify(file.get()), c.jpg) << c.file << " at " << c.position;
        EXPECT_EQ(file->getPosition(), std::uint32_t(c.position)) << c.file;
    }
}

// The demo's way in: the input stream of an opened system file.
TEST(TranslatorFileTest, ReadsThroughAFileStream)
{
    test::TempFolder folder;
    test::writeBytes(folder.path("a.jpg"), smallJpeg());
    test::writeBytes(folder.path("a.dds"), smallDds());

    FileHandle ddsFile = open(folder.path("a.dds"));
    TranslatorDDS dds;
    auto sky = Pointer<Image>::adopt(dds.read(ddsFile->getInputStream(), -1));
    EXPECT_EQ(sky->getFormat(), BGRA8);
    EXPECT_EQ(sky->getWidth(), 2);
    // The last of the 2 * 2 * 4 bytes, so the picture was read to its end.
    EXPECT_EQ(sky->lock()[15], 0x33);
    sky->unlock();

    FileHandle jpgFile = open(folder.path("a.jpg"));
    TranslatorJPG jpg;
    auto film = Pointer<Image>::adopt(jpg.read(jpgFile->getInputStream(), -1));
    EXPECT_EQ(film->getWidth(), 5);
    EXPECT_EQ(film->getHeight(), 3);
    // JPEG does not keep exact values, so the red of 200 and the green of 10 are only checked
    // against wide bounds.
    EXPECT_GT(film->lock()[0], 150);
    EXPECT_LT(film->lock()[1], 60);
    film->unlock();
}

// One call reads a picture of any registered format from a path; every refusal keeps its class and
// names the file.
TEST(ImageFileTest, ReadsEveryFormatByItsSignatureAndNamesTheFileInErrors)
{
    test::TempFolder folder;
    test::writeBytes(folder.path("photo.dds"), smallJpeg()); // the name does not decide, the bytes do
    test::writeBytes(folder.path("sky.jpg"), smallDds());
    std::vector<unsigned char> jpeg = smallJpeg();
    // Forty bytes keep the signature, so the JPEG translator accepts the file and the failure
    // comes later, from the read itself.
    test::writeBytes(folder.path("cut.jpg"), std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 40));
    test::writeBytes(folder.path("notes.txt"), {'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string png = std::string(TESSERA_PNG_FILES) + "/rgba8.png";

    struct Good {
        std::string path;
        PixelFormat format;
        int width, height;
    };
    // A width of 0 means that the size is not checked.
    for (const Good& c : {Good{folder.path("photo.dds"), RGB8, 5, 3}, Good{folder.path("sky.jpg"), BGRA8, 2, 2},
                          Good{png, RGBA8, 0, 0}}) {
        SCOPED_TRACE(c.path);
        auto image = Pointer<Image>::adopt(ImageFile::read(c.path.c_str()));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getFormat(), c.format);
        if (c.width) {
            EXPECT_EQ(image->getWidth(), c.width);
            EXPECT_EQ(image->getHeight(), c.height);
        }
    }

    struct Bad {
        std::string path;
        const char* family;  // the end of the class-name chain
        std::string message; // what the message starts with
    };
    const std::string missing = folder.path("missing.png");
    const Bad cases[] = {
        {missing, "FileNotFoundException", missing + ": The system cannot find the file specified."},
        {folder.path("notes.txt"), "TranslatorFormatException",
         folder.path("notes.txt") + ": not a picture in a format any image translator reads"},
        {folder.path("cut.jpg"), "TranslatorFormatException", folder.path("cut.jpg") + ": "},
        // Refused as it is opened, by a message that names it already.
        {folder.path(""), "IOException", ""},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            // Adopted so that an image read against expectation is still released before the
            // failure is reported.
            Pointer<Image>::adopt(ImageFile::read(c.path.c_str()));
            ADD_FAILURE() << "read";
        } catch (const Exception& error) {
            std::string chain = error.getClassName().getText();
            std::string message = error.toString().getText();
            // Takes what follows the last colon:
            // "Object:Exception:TranslatorException:TranslatorFormatException" gives
            // "TranslatorFormatException".
            EXPECT_EQ(chain.substr(chain.rfind(':') + 1), c.family) << chain;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            // The first and the last occurrence are the same one, so the path was not added a
            // second time on the way up.
            EXPECT_EQ(message.find(c.path), message.rfind(c.path)) << "named once: " << message;
        }
    }
}

namespace {

// Counts the calls of makeClaimEverything over the whole process, so a test has to reset it before
// the read it wants to measure.
int madeTranslators = 0;

// A translator that claims every file and reads a 1 x 1 picture.
class ClaimEverything : public io::Translator<Image> {
public:
    // ALPHA8 serves as a mark: none of the other files read here yields that format, so it shows
    // which translator answered.
    Image* read(io::InputStream*, int) override { return new Bitmap(ALPHA8, 1, 1); }
    bool write(io::OutputStream*, Image*) override { return false; }
    bool identify(io::File*) override { return true; }
};

io::Translator<Image>* makeClaimEverything()
{
    ++madeTranslators;
    return new ClaimEverything();
}

} // namespace

// A translator registered later is asked after the built-in ones, once however often it is registered.
TEST(ImageFileTest, RegisteredTranslatorsAreAskedAfterTheBuiltInOnes)
{
    test::TempFolder folder;
    test::writeBytes(folder.path("a.dds"), smallDds());
    test::writeBytes(folder.path("notes.txt"), {'h', 'i'});
    ImageFile::addTranslator(&makeClaimEverything);
    // Registered a second time on purpose; the read of notes.txt below must still make just one
    // translator.
    ImageFile::addTranslator(&makeClaimEverything);
    auto sky = Pointer<Image>::adopt(ImageFile::read(folder.path("a.dds").c_str()));
    EXPECT_EQ(sky->getFormat(), BGRA8) << "the DDS translator came first";
    // Drops whatever the registrations and the DDS read may have counted.
    madeTranslators = 0;
    auto claimed = Pointer<Image>::adopt(ImageFile::read(folder.path("notes.txt").c_str()));
    EXPECT_EQ(claimed->getFormat(), ALPHA8);
    EXPECT_EQ(madeTranslators, 1);
}
