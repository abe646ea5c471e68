/*
 * Checks the input and output streams of a SystemFile, above all who keeps the file alive. Streams
 * obtained from the file belong to it and add no reference, while streams constructed separately
 * hold one until they are closed or destroyed. Both kinds read and write at the file's own
 * position, so the remaining tests follow that position through reads, skips and writes.
 */
#include <tessera/io/FileInputStream.h>
#include <tessera/io/FileOutputStream.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using tessera::test::TempFolder;

using namespace tessera;
using namespace tessera::io;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    // The file comes back with one reference that the caller owns, to be released by hand or
    // handed to Pointer::adopt.
    SystemFile* openFile(const std::string& bytes, std::uint32_t mode = SystemFile::READ)
    {
        return SystemFile::open(folder.create("data", bytes).c_str(), mode);
    }
    TempFolder folder;
};

} // namespace

TEST_F(FileStreamTest, ClassNameChains)
{
    SystemFile* file = openFile("");
    EXPECT_STREQ(file->getInputStream()->getClassName().getText(), "Object:Stream:InputStream:FileInputStream");
    // The output stream can be had even though the file was opened for reading only.
    EXPECT_STREQ(file->getOutputStream()->getClassName().getText(), "Object:Stream:OutputStream:FileOutputStream");
    file->release();
}

TEST_F(FileStreamTest, EmbeddedStreamsHoldNoReference)
{
    SystemFile* file = openFile("abc");
    FileInputStream* in = file->getInputStream();
    FileOutputStream* out = file->getOutputStream();
    EXPECT_EQ(in->getFile(), file);
    EXPECT_EQ(out->getFile(), file);
    EXPECT_EQ(file->getReferenceCount(), 1);
    char buffer[3];
    EXPECT_EQ(in->read(buffer, 3), 3u);
    EXPECT_TRUE(in->close());
    EXPECT_TRUE(out->close());
    EXPECT_EQ(in->getFile(), file) << "closing an embedded stream changes nothing";
    EXPECT_EQ(file->getReferenceCount(), 1);
    file->release(); // the only release: destroying the file does not release it again
}

TEST_F(FileStreamTest, SeparateStreamsHoldAReferenceUntilClosed)
{
    SystemFile* file = openFile("abc");
    auto* in = new FileInputStream(file);
    auto* out = new FileOutputStream(file);
    // One reference for the opener and one for each of the two streams.
    EXPECT_EQ(file->getReferenceCount(), 3);
    EXPECT_TRUE(in->close());
    EXPECT_EQ(in->getFile(), nullptr);
    // The closed stream answers before touching the buffer, so the null pointer does no harm.
    EXPECT_EQ(in->read(nullptr, 1), 0u);
    EXPECT_EQ(file->getReferenceCount(), 2);
    file->release(); // the output stream keeps the file alive
    // The file is reached through the stream because the test has just given up its own reference.
    EXPECT_EQ(out->getFile()->getReferenceCount(), 1);
    out->release(); // and destroys it
    in->release();
}

TEST_F(FileStreamTest, AvailableAndSkip)
{
    Pointer<SystemFile> file = Pointer<SystemFile>::adopt(openFile(std::string(100, 'q')));
    InputStream* in = file->getInputStream();
    char buffer[10];
    EXPECT_EQ(in->available(), 100u);
    EXPECT_EQ(in->read(buffer, 10), 10u);
    EXPECT_EQ(in->available(), 90u);
    EXPECT_EQ(in->skip(5), 5u);
    EXPECT_EQ(in->available(), 85u);
    EXPECT_EQ(file->getPosition(), 15u);
}

TEST_F(FileStreamTest, SkippingPastTheEndLeavesNothingAvailable)
{
    Pointer<SystemFile> file = Pointer<SystemFile>::adopt(openFile("0123456789"));
    InputStream* in = file->getInputStream();
    // The position moves to 25 in a file of 10 bytes. What is available must then stop at 0, since
    // 10 - 25 would wrap to a huge unsigned number.
    EXPECT_EQ(in->skip(25), 25u);
    EXPECT_EQ(in->available(), 0u);
    char byte;
    EXPECT_EQ(in->read(&byte, 1), 0u);
}

TEST_F(FileStreamTest, LongSkipsMoveForward)
{
    std::string name = folder.create("large", "");
    std::filesystem::resize_file(name, 0xA0000000u); // sparse
    Pointer<SystemFile> file = Pointer<SystemFile>::adopt(SystemFile::open(name.c_str(), SystemFile::READ));
    InputStream* in = file->getInputStream();
    // This distance does not fit a signed 32-bit offset and would turn negative if passed on as
    // one. Of 0xA0000000 bytes, 0x10000000 are left.
    EXPECT_EQ(in->skip(0x90000000u), 0x90000000u);
    EXPECT_EQ(in->available(), 0x10000000u);
}

TEST_F(FileStreamTest, OutputStreamWritesAndFlushesThroughTheFile)
{
    Pointer<SystemFile> file = Pointer<SystemFile>::adopt(openFile("", SystemFile::WRITE));
    OutputStream* out = file->getOutputStream();
    EXPECT_EQ(out->write("hello", 5), 5u);
    EXPECT_TRUE(out->flush());
#ifdef _WIN32
    // Windows lets no one else read a file held without sharing, this process included: look once it is let go.
    file->close();
#endif
    EXPECT_EQ(folder.contents("data"), "hello");
}
