/*
 * Checks how Content loads a stream into memory, using real files, a named pipe and a scripted
 * stream that can misstate its size. The tests load first and then look at the bytes, the length
 * or the zero byte stored after them. That terminator is not counted in the length, so text
 * without zeros of its own can be compared as a C string.
 */
#include <tessera/io/Content.h>
#include <tessera/io/InputStream.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using tessera::test::TempFolder;

using namespace tessera;
using namespace tessera::io;

namespace {

// A stream over a string that claims `claimed` bytes and hands out at most `chunk` bytes per read.
class StringStream : public InputStream {
public:
    StringStream(std::string bytes, std::uint32_t claimed, std::uint32_t chunk)
        : bytes(std::move(bytes)), claimed(claimed), chunk(chunk)
    {
    }
    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        // The smallest of three bounds wins, so a read never passes the end of the string. With 31
        // bytes and a chunk of 7, large requests get 7, 7, 7, 7, 3 and then 0.
        std::uint32_t count = std::min({n, chunk, std::uint32_t(bytes.size() - position)});
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        ++reads;
        return count;
    }
    std::uint32_t skip(std::uint32_t n) override { return 0; }
    std::uint32_t available() override { return claimed; }
    bool close() override { return true; }

    int reads = 0;

private:
    std::string bytes;
    std::uint32_t position = 0;
    std::uint32_t claimed;
    std::uint32_t chunk;
};

// The answer is built from pointer and length, so zero bytes inside the data survive. The caller's
// content stays loaded for further checks after the file is gone.
std::string loadFile(const TempFolder& folder, const std::string& bytes, Content& content)
{
    Pointer<SystemFile> file =
        Pointer<SystemFile>::adopt(SystemFile::open(folder.create("data", bytes).c_str(), SystemFile::READ));
    content.load(file->getInputStream());
    return std::string(content.getData(), content.getLength());
}

} // namespace

TEST(Content, NewContentHasNoData)
{
    Content content;
    EXPECT_EQ(content.getData(), nullptr);
    EXPECT_EQ(content.getLength(), 0u);
    EXPECT_STREQ(content.getClassName().getText(), "Object:Content");
}

TEST(Content, EmptyFileGivesOnlyTheTerminator)
{
    TempFolder folder;
    Content content;
    EXPECT_EQ(loadFile(folder, "", content), "");
    ASSERT_NE(content.getData(), nullptr);
    EXPECT_EQ(content.getData()[0], 0);
}

TEST(Content, FileBytesThenTerminator)
{
    TempFolder folder;
    Content content;
    // The count of 16 is needed because the literal holds a zero byte at index 13, where a C
    // string would end.
    std::string bytes("void main()\n{\0}\n", 16);
    EXPECT_EQ(loadFile(folder, bytes, content), bytes);
    EXPECT_EQ(content.getLength(), 16u);
    EXPECT_EQ(content.getData()[16], 0);
}

TEST(Content, LoadsFromTheCurrentPosition)
{
    TempFolder folder;
    Pointer<SystemFile> file =
        Pointer<SystemFile>::adopt(SystemFile::open(folder.create("data", "headerBODY").c_str(), SystemFile::READ));
    // Steps over the six bytes of "header"; the load must not rewind.
    file->seek(6, SEEK_BEGIN);
    Content content;
    content.load(file->getInputStream());
    EXPECT_STREQ(content.getData(), "BODY");
}

TEST(Content, ShortReadShortensTheLength)
{
    StringStream stream("only forty bytes are really here, really", 100, 100);
    Content content;
    content.load(&stream);
    EXPECT_EQ(content.getLength(), 40u);
    EXPECT_EQ(content.getData()[40], 0);
    EXPECT_STREQ(content.getData(), "only forty bytes are really here, really");
}

TEST(Content, PiecewiseStreamsAreReadWhole)
{
    std::string text = "delivered seven bytes at a time";
    StringStream stream(text, std::uint32_t(text.size()), 7);
    Content content;
    content.load(&stream);
    EXPECT_EQ(std::string(content.getData(), content.getLength()), text);
    EXPECT_EQ(stream.reads, 6) << "five pieces, then the answer 0 that ends the stream";
}

TEST(Content, LoadingAgainReplacesTheContent)
{
    StringStream first("first", 5, 5);
    StringStream second("2nd", 3, 3);
    Content content;
    content.load(&first);
    // The second text is shorter, so leftovers of the first would show as "2ndst" or as a length
    // of 5.
    content.load(&second);
    EXPECT_STREQ(content.getData(), "2nd");
    EXPECT_EQ(content.getLength(), 3u);
}

// What a stream says is available is only a first guess: loading goes on until the stream answers 0.
TEST(Content, StreamsThatReportTooLittleAreReadToTheirEnd)
{
    const std::string text(150000, 'p');
    // Every claim here falls short of 150000, so a buffer sized by one of them has to grow during
    // the load.
    for (std::uint32_t claimed : {0u, 1u, 70000u}) {
        StringStream stream(text, claimed, 4096);
        Content content;
        content.load(&stream);
        EXPECT_EQ(content.getLength(), text.size()) << claimed;
        EXPECT_EQ(std::string(content.getData(), content.getLength()), text);
        EXPECT_EQ(content.getData()[text.size()], 0);
    }
}

TEST(Content, ALimitStopsTheReading)
{
    const std::string text(1000, 'q');
    for (std::uint32_t claimed : {0u, 1000u}) {
        StringStream stream(text, claimed, 100);
        Content content;
        // The limit is no multiple of the chunk, so it falls inside a piece: 100 + 100 + 57 when
        // full pieces are taken.
        content.load(&stream, 257);
        EXPECT_EQ(content.getLength(), 257u) << claimed;
        EXPECT_EQ(content.getData()[257], 0);
    }
}

#ifndef _WIN32 // Linux only: a named pipe made with mkfifo
// A pipe reports no size; its content is whatever the writer sends before it closes.
TEST(Content, APipeIsLoadedWhole)
{
    TempFolder folder;
    std::string name = folder.path("fifo");
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    Pointer<SystemFile> file = Pointer<SystemFile>::adopt(SystemFile::open(name.c_str(), SystemFile::READ));
    // The reading end must already be open, because a non-blocking open for writing fails on a
    // fifo without a reader. The flag is cleared next so that writes wait for room instead of
    // failing on a full pipe.
    int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ::fcntl(writer, F_SETFL, 0);
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "line " + std::to_string(i) + "\n";
    // The text is larger than a pipe holds by default, so writing it on the loading thread would
    // block for good. Closing the descriptor after the last write is what lets the loader see the
    // end.
    std::thread sender([&] {
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(writer, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(writer);
    });
    Content content;
    content.load(file->getInputStream());
    sender.join();
    EXPECT_EQ(content.getLength(), text.size());
    EXPECT_EQ(std::string(content.getData()), text);
}
#endif
