/*
 * Tests the DDS and JPEG translators on real files opened through SystemFile. smallJpeg and
 * smallDds produce tiny valid pictures, which are written to a temporary folder and opened again
 * by path. One test checks that identify recognises a signature at the current position and
 * restores that position; the other reads whole images from the file's input stream.
 */
#include "TestFiles.h"

#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/io/SystemFile.h>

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

// Lets unique_ptr give back its reference with release instead of deleting the file. unique_ptr
// does not call it for a null handle.
struct FileRelease {
    void operator()(io::SystemFile* file) const { file->release(); }
};
using FileHandle = std::unique_ptr<io::SystemFile, FileRelease>;

FileHandle open(const std::string& path)
{
    return FileHandle(io::SystemFile::open(path.c_str(), io::SystemFile::READ));
}

// Compresses a 5 x 3 picture into memory. The standard error manager ends the process on a fatal
// libjpeg error, so no status is checked here.
std::vector<unsigned char> smallJpeg()
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0, libjpeg allocates the memory itself. Destroying the
    // compressor does not free it, so the caller has to, after copying the bytes.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 5;
    info.image_height = 3;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, which must be set before.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // Red throughout, so that chroma subsampling keeps it red.
    unsigned char row[15] = {200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10};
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
    std::vector<unsigned char> bytes(128, 0);
    // Signature, header size 124, flags 0x1007, then height and width of 2, all low byte first.
    const unsigned char start[] = {'D', 'D', 'S', ' ', 124, 0, 0, 0, 0x07, 0x10, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    std::copy(std::begin(start), std::end(start), bytes.begin());
    // The word 21 selects BGRA8; the bit count can stay zero.
    bytes[84] = 21;
    // Only the 16 added pixel bytes become 0x33; the header is kept.
    bytes.resize(128 + 2 * 2 * 4, 0x33);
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
    // The signature is looked for at the current position only: the shifted file is a DDS from
    // position 3 but not from 0, and the JPEG is no longer one from position 1. Files too short
    // for a signature give false.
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
        // Both translators use the same handle, so the second would start at the wrong place if
        // the first had not restored the position.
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
    // The last of the 2 * 2 * 4 = 16 bytes, so the pixels were read to the end.
    EXPECT_EQ(sky->lock()[15], 0x33);
    sky->unlock();

    FileHandle jpgFile = open(folder.path("a.jpg"));
    TranslatorJPG jpg;
    auto film = Pointer<Image>::adopt(jpg.read(jpgFile->getInputStream(), -1));
    EXPECT_EQ(film->getWidth(), 5);
    EXPECT_EQ(film->getHeight(), 3);
    // JPEG is lossy, so red 200 and green 10 are checked with wide margins.
    EXPECT_GT(film->lock()[0], 150);
    EXPECT_LT(film->lock()[1], 60);
    film->unlock();
}
