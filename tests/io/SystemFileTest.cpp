/*
 * Exercises file opening, sharing, seeking, reading, writing, resizing and closing through
 * SystemFile against real files, pipes and devices. Each test starts with a new folder object from
 * the fixture, makes its files there and usually opens them through a helper that ties the hold on
 * the file to a Pointer's lifetime. Because an open without SHARE_READ is exclusive, tests let one
 * holder go before opening the same name again, and a successful reopen serves as proof that the
 * file was released. Failures are checked by exception type and exact text, often followed by a
 * check that the position has not moved.
 */
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/FileOpenException.h>
#include <tessera/io/FileSeekException.h>
#include <tessera/io/IOException.h>
#include <tessera/io/IllegalPositionModeException.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>
#include <tessera/system/Timestamp.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using tessera::test::TempFolder;

using namespace tessera;
using namespace tessera::io;

namespace {

// Neither mode contains SHARE_READ, so an open with one of them is exclusive: a second open of the
// same file fails while the first holder lives.
constexpr std::uint32_t readOnly = SystemFile::READ;
constexpr std::uint32_t readWrite = SystemFile::READ | SystemFile::WRITE;

Pointer<SystemFile> open(const std::string& name, std::uint32_t mode)
{
    // The raw pointer from open already carries one reference, which adopt takes over. Dropping
    // the last Pointer therefore destroys the object and frees the file.
    return Pointer<SystemFile>::adopt(SystemFile::open(name.c_str(), mode));
}

#ifndef _WIN32 // finds the descriptor through /proc
// Closes the descriptor this process holds on the file behind the file object's back, so that the
// object's own close fails the way a lost write-back would make it fail.
bool closeDescriptorOf(const std::string& name)
{
    // The links under /proc/self/fd hold absolute, resolved paths, so the name has to be resolved
    // too before the two can compare equal.
    std::filesystem::path target = std::filesystem::canonical(name);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload keeps a descriptor that vanishes during the walk from throwing;
        // a failed read gives an empty path, which matches nothing. The first match is closed and
        // ends the search, so the file should be open just once.
        if (std::filesystem::read_symlink(entry.path(), error) == target)
            return ::close(std::stoi(entry.path().filename().string())) == 0;
    }
    return false;
}
#endif

class SystemFileTest : public ::testing::Test {
protected:
    TempFolder folder;

#ifndef _WIN32 // a named pipe made with mkfifo
    std::string makeFifo(const std::string& name) const
    {
        std::string path = folder.path(name);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
#endif
};

#ifndef _WIN32 // fifos, /dev and symbolic links to devices
// Files that are not regular files, by how a test makes them.
enum class Special { fifo, devNull, devZero, linkToDevice };

// The names in the folder are fixed, so a test can ask for each kind once: a second linkToDevice
// would throw because the link already exists.
std::string makeSpecial(const TempFolder& folder, Special kind)
{
    switch (kind) {
    case Special::fifo: {
        std::string path = folder.path("fifo");
        ::mkfifo(path.c_str(), 0600);
        return path;
    }
    case Special::devNull:
        return "/dev/null";
    case Special::devZero:
        return "/dev/zero";
    case Special::linkToDevice:
        std::filesystem::create_symlink("/dev/zero", folder.path("link"));
        return folder.path("link");
    }
    // Reached only for a value outside the enumerators; each case above returns by itself.
    return {};
}
#endif

} // namespace

TEST_F(SystemFileTest, ClassNameChain)
{
    Pointer<SystemFile> file = open(folder.create("a", ""), readOnly);
    // getClassName gives the whole inheritance chain joined by colons, whereas getName, used on
    // the exceptions below, gives the last link alone.
    EXPECT_STREQ(file->getClassName().getText(), "Object:StreamFactory:File:SystemFile");
}

TEST_F(SystemFileTest, MissingFileIsFileNotFound)
{
    try {
        SystemFile::open(folder.path("missing").c_str(), readOnly);
        FAIL() << "no exception";
    } catch (const FileNotFoundException& e) {
        EXPECT_STREQ(e.toString().getText(), "The system cannot find the file specified.");
        EXPECT_STREQ(e.getName().getText(), "FileNotFoundException");
    }
    // A failed open for reading must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path("missing")));
}

TEST_F(SystemFileTest, FileHeldOpenIsASharingViolation)
{
    std::string name = folder.create("held", "abc");
    Pointer<SystemFile> held = open(name, readOnly);
    try {
        SystemFile::open(name.c_str(), readOnly);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.toString().getText(),
                     "The process cannot access the file because it is being used by another process.");
        // The handler would also accept a derived exception; comparing the whole chain pins the
        // type to IOException itself.
        EXPECT_STREQ(e.getClassName().getText(), "Object:Exception:IOException");
    }
    held = nullptr;
    // The temporary Pointer dies at the end of the statement, so this open leaves no hold behind.
    EXPECT_NO_THROW(open(name, readOnly)) << "released with its last holder";
}

// Files read with SHARE_READ can be read by several holders at once; an exclusive open still finds the
// file in use.
TEST_F(SystemFileTest, SharedReadersReadTogetherAndKeepExclusiveOpensOut)
{
    std::string name = folder.create("shared", "0123456789");
    Pointer<SystemFile> first = open(name, readOnly | SystemFile::SHARE_READ);
    Pointer<SystemFile> second = open(name, readOnly | SystemFile::SHARE_READ | SystemFile::REGULAR);
    // Zeroed and one byte longer than the read, so the three characters end in a null for the
    // string comparison. Both holders get "012", which shows that each has a position of its own.
    char a[4] = {}, b[4] = {};
    EXPECT_EQ(first->read(a, 3), 3u);
    EXPECT_EQ(second->read(b, 3), 3u);
    EXPECT_STREQ(a, "012");
    EXPECT_STREQ(b, "012");
    for (std::uint32_t mode : {readOnly, readWrite}) {
        try {
            open(name, mode);
            FAIL() << "no exception for mode " << mode;
        } catch (const IOException& e) {
            EXPECT_STREQ(e.toString().getText(),
                         "The process cannot access the file because it is being used by another process.");
            EXPECT_STREQ(e.getClassName().getText(), "Object:Exception:IOException");
        }
    }
    first = nullptr;
    second = nullptr;
    EXPECT_NO_THROW(open(name, readWrite)) << "free once the last reader let go";
}

// Failures without a message of their own in the error table say what failed and where: the reason, the
// operation and the file. They stay plain IOExceptions.
TEST_F(SystemFileTest, FailuresWithoutATableMessageNameTheOperationAndTheFile)
{
    std::string plain = folder.create("plain", "0123456789");
    std::string through = plain + "/inner";
    // Held shared for the whole test. The last case thus names the forbidden mode combination even
    // though the file is also in use at that moment.
    Pointer<SystemFile> file = open(plain, readOnly | SystemFile::SHARE_READ);
    // From 4, the case that seeks by -5 would land on -1; the check after the loop expects the
    // position still to be 4.
    file->seek(4, SEEK_BEGIN);
    struct Case {
        std::function<void()> action;
        std::string message;
    };
    const Case cases[] = {
        {[&] { open(folder.path(), readOnly); }, "access denied opening " + folder.path()},
        {[&] { open(folder.path(), readOnly | SystemFile::SHARE_READ); }, "access denied opening " + folder.path()},
        {[&] { open(through, readOnly); }, "path not found opening " + through},
        {[&] { file->seek(-5, SEEK_CURRENT); }, "position before the start seeking in " + plain},
        {[&] { open(plain, readWrite | SystemFile::SHARE_READ); },
         "shared reading is for reading only, opening " + plain + " for writing"},
    };
    for (const Case& c : cases) {
        try {
            c.action();
            // ADD_FAILURE records the miss and lets the remaining cases run, where FAIL would
            // return from the test.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const IOException& e) {
            EXPECT_EQ(e.toString().getText(), c.message);
            EXPECT_STREQ(e.getClassName().getText(), "Object:Exception:IOException");
        }
    }
    EXPECT_EQ(file->getPosition(), 4u);
}

TEST_F(SystemFileTest, IllegalSeekModeTouchesNothing)
{
    Pointer<SystemFile> file = open(folder.create("a", "0123456789"), readOnly);
    file->seek(3, SEEK_BEGIN);
    EXPECT_THROW(file->seek(0, 4), IllegalPositionModeException);
    // Both 0 and 4 are refused as modes. The three expectations together also show that the
    // exception can be caught as FileSeekException and as IOException.
    EXPECT_THROW(file->seek(0, 0), FileSeekException);
    EXPECT_THROW(file->seek(0, 4), IOException);
    try {
        file->seek(0, 4);
    } catch (const IllegalPositionModeException& e) {
        EXPECT_STREQ(e.toString().getText(), "IllegalPositionModeException");
    }
    EXPECT_EQ(file->getPosition(), 3u);
}

TEST_F(SystemFileTest, SeekPositionAndSize)
{
    Pointer<SystemFile> file = open(folder.create("a", std::string(100, 'x')), readOnly);
    struct Move {
        std::int32_t offset;
        std::uint32_t mode;
        std::uint32_t position;
    };
    // The moves run in order on one file, each relative one starting where the last ended: 10,
    // then 10 + 5 = 15, then 15 - 15 = 0. The last shows that a position past the end, 150 of 100,
    // is allowed and does not grow the file.
    const Move moves[] = {
        {10, SEEK_BEGIN, 10},    {5, SEEK_CURRENT, 15},   {-15, SEEK_CURRENT, 0},
        {0, SEEK_FROM_END, 100}, {-1, SEEK_FROM_END, 99}, {150, SEEK_BEGIN, 150},
    };
    for (const Move& move : moves) {
        EXPECT_EQ(file->seek(move.offset, move.mode), move.position);
        EXPECT_EQ(file->getPosition(), move.position);
        EXPECT_EQ(file->getSize(), 100u);
        EXPECT_EQ(file->getPosition(), move.position) << "getSize keeps the position";
    }
    EXPECT_TRUE(file->rewind());
    EXPECT_EQ(file->getPosition(), 0u);
}

TEST_F(SystemFileTest, SeekBeforeTheStartThrowsAndStays)
{
    Pointer<SystemFile> file = open(folder.create("a", "0123456789"), readOnly);
    file->seek(4, SEEK_BEGIN);
    try {
        file->seek(-5, SEEK_CURRENT);
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.getName().getText(), "IOException");
    }
    EXPECT_EQ(file->getPosition(), 4u);
}

TEST_F(SystemFileTest, ReadAndWriteFollowTheMode)
{
    // The blocks end each exclusive hold before the next open. A call the mode does not permit
    // answers 0 instead of throwing, and the six bytes read back as 4, then 2, then 0 prove that
    // the refused write and setSize changed nothing.
    std::string name = folder.create("a", "abcdef");
    {
        Pointer<SystemFile> file = open(name, readOnly);
        EXPECT_TRUE(file->isReadable());
        EXPECT_FALSE(file->isWritable());
        EXPECT_EQ(file->write("zz", 2), 0u);
        EXPECT_EQ(file->setSize(1), 0u);
        char buffer[8] = {};
        EXPECT_EQ(file->read(buffer, 4), 4u);
        EXPECT_STREQ(buffer, "abcd");
        EXPECT_EQ(file->read(buffer, 8), 2u);
        EXPECT_EQ(file->read(buffer, 8), 0u) << "at the end";
    }
    {
        Pointer<SystemFile> file = open(name, SystemFile::WRITE);
        EXPECT_FALSE(file->isReadable());
        EXPECT_TRUE(file->isWritable());
        char buffer[4];
        EXPECT_EQ(file->read(buffer, 4), 0u);
        file->seek(2, SEEK_BEGIN);
        EXPECT_EQ(file->write("XY", 2), 2u);
        EXPECT_TRUE(file->flush());
    }
    // Two bytes written at offset 2 replace "cd" and leave the rest, since opening for writing
    // does not truncate.
    EXPECT_EQ(folder.contents("a"), "abXYef");
}

TEST_F(SystemFileTest, SetSizeCutsAndExtendsKeepingThePosition)
{
    std::string name = folder.create("a", "0123456789");
    Pointer<SystemFile> file = open(name, readWrite);
    // Position 7 lies beyond the cut to 4 and must survive it. Growing to 12 then fills bytes 4 to
    // 11 with zeros instead of bringing the old digits back.
    file->seek(7, SEEK_BEGIN);
    EXPECT_EQ(file->setSize(4), 4u);
    EXPECT_EQ(file->getSize(), 4u);
    EXPECT_EQ(file->getPosition(), 7u);
    EXPECT_EQ(file->setSize(12), 12u);
    EXPECT_EQ(std::filesystem::file_size(name), 12u);
#ifdef _WIN32
    // Windows lets no one else read a file held without sharing, this process included: look once it is let go.
    file->close();
#endif
    EXPECT_EQ(folder.contents("a"), std::string("0123") + std::string(8, '\0'));
}

// Offsets stay 32-bit; a larger file must not pass for a small one, and asking its size throws nothing.
TEST_F(SystemFileTest, SizesBeyond32BitsAnswerZero)
{
    std::string name = folder.create("huge", "");
    // The low 32 bits of this size are 10, so a plain truncation would report a ten-byte file.
    std::filesystem::resize_file(name, (1ull << 32) + 10); // sparse
    Pointer<SystemFile> file = open(name, readOnly);
    file->seek(1000, SEEK_BEGIN);
    EXPECT_EQ(file->getSize(), 0u);
    EXPECT_EQ(file->getPosition(), 1000u);
    EXPECT_EQ(file->getInputStream()->available(), 0u);
    try {
        // The end lies at 4294967306, which a 32-bit position cannot hold, so the seek has to fail
        // instead of wrapping to 10.
        file->seek(0, SEEK_FROM_END);
        FAIL() << "no exception";
    } catch (const FileSeekException& e) {
        EXPECT_STREQ(e.toString().getText(), "The file pointer cannot be set on the specified device or file.");
    }
}

TEST_F(SystemFileTest, PositionsAbove2GiBAreKept)
{
    std::string name = folder.create("large", "");
    std::uint32_t size = 0xC0000000u; // 3 GiB, sparse
    std::filesystem::resize_file(name, size);
    Pointer<SystemFile> file = open(name, readWrite);
    // An offset is a signed 32-bit value, so positions above 0x7FFFFFFF take two steps: 0x7FFFFFFF
    // + 0x30000001 = 0xB0000000. A position treated as signed anywhere would turn negative here.
    file->seek(0x7FFFFFFF, SEEK_BEGIN);
    file->seek(0x30000001, SEEK_CURRENT);
    EXPECT_EQ(file->getPosition(), 0xB0000000u);
    EXPECT_EQ(file->getSize(), size);
    EXPECT_EQ(file->getPosition(), 0xB0000000u);
    EXPECT_EQ(file->setSize(0xB8000000u), 0xB8000000u);
    EXPECT_EQ(std::filesystem::file_size(name), 0xB8000000u);
    EXPECT_EQ(file->getPosition(), 0xB0000000u);
}

TEST_F(SystemFileTest, TimesAreNow)
{
    system::Timestamp before;
    before.now();
    Pointer<SystemFile> file = open(folder.create("a", "x"), readOnly);
    system::Timestamp after;
    after.now();
    // File systems stamp with a coarser clock of their own: a few seconds either side.
    constexpr std::uint64_t slack = 5000000;
    // The two readings bracket the creation of the file, so all three of its times must fall
    // between them, give or take the slack.
    for (const system::Timestamp& t : {file->getCreationTime(), file->getModificationTime(), file->getAccessTime()}) {
        EXPECT_GT(t.getValue(), before.getValue() - slack);
        EXPECT_LT(t.getValue(), after.getValue() + slack);
    }
}

#ifndef _WIN32 // Linux only: the descriptor is closed behind the object through /proc
TEST_F(SystemFileTest, ExplicitCloseReportsAFailedClose)
{
    std::string name = folder.create("a", "x");
    Pointer<SystemFile> file = open(name, readOnly);
    // Fatal on failure, because with the descriptor still open the close below would succeed and
    // the test would prove nothing.
    ASSERT_TRUE(closeDescriptorOf(name));
    try {
        file->close();
        FAIL() << "no exception";
    } catch (const IOException& e) {
        EXPECT_STREQ(e.getName().getText(), "IOException");
        EXPECT_EQ(e.toString().getText(), "file not open closing " + name);
    }
    // A failed close still leaves the object closed: a second close succeeds, reads and queries
    // answer 0, and only seek among the calls below throws.
    EXPECT_FALSE(file->isReadable());
    EXPECT_TRUE(file->close()) << "already closed";
    char byte;
    EXPECT_EQ(file->read(&byte, 1), 0u);
    EXPECT_EQ(file->getPosition(), 0u);
    EXPECT_EQ(file->getSize(), 0u);
    EXPECT_THROW(file->seek(0, SEEK_BEGIN), IOException);
    EXPECT_NO_THROW(open(name, readOnly)) << "the file is free again";
}

TEST_F(SystemFileTest, DestroyingAFileWhoseCloseFailsDoesNotEndTheProcess)
{
    std::string name = folder.create("a", "x");
    // Kept as a raw pointer so that the release happens at a chosen line. An exception escaping a
    // destructor would normally terminate the process, so reaching the next line is itself part of
    // the check.
    SystemFile* file = SystemFile::open(name.c_str(), readOnly);
    ASSERT_TRUE(closeDescriptorOf(name));
    EXPECT_NO_THROW(file->release());
    EXPECT_NO_THROW(open(name, readOnly));
}
#endif

TEST_F(SystemFileTest, CloseThenReopen)
{
    std::string name = folder.create("a", "x");
    Pointer<SystemFile> file = open(name, readWrite);
    EXPECT_TRUE(file->close());
    EXPECT_FALSE(file->isWritable());
    EXPECT_EQ(file->write("y", 1), 0u);
    // The closed object still exists here, so it is close, not destruction, that frees the file.
    EXPECT_NO_THROW(open(name, readWrite));
}

#ifndef _WIN32 // Linux only: fifos, /dev/null, /dev/zero and links to them
// A pipe or a device has no position or size: they answer 0 instead of throwing, and so does available().
TEST_F(SystemFileTest, PipesAndDevicesAnswerZeroForPositionAndSize)
{
    for (Special kind : {Special::fifo, Special::devNull, Special::devZero, Special::linkToDevice}) {
        std::string name = makeSpecial(folder, kind);
        SCOPED_TRACE(name);
        // Opening a fifo for reading normally waits for a writer. None exists here, so this line
        // also shows that open does not block.
        Pointer<SystemFile> file = open(name, readOnly);
        EXPECT_EQ(file->getPosition(), 0u);
        EXPECT_EQ(file->getSize(), 0u);
        EXPECT_EQ(file->getInputStream()->available(), 0u);
        char byte = 1;
        if (kind != Special::fifo) {
            // /dev/null is at its end at once and gives 0 bytes; /dev/zero, directly or through
            // the link, gives 1.
            EXPECT_EQ(file->read(&byte, 1), kind == Special::devNull ? 0u : 1u);
        }
    }
}

// Reading a pipe goes through counts too; only skip, which must seek, passes the seek failure on.
TEST_F(SystemFileTest, APipeIsReadThroughCountsAndOnlySkipThrows)
{
    std::string name = makeFifo("fifo");
    Pointer<SystemFile> file = open(name, readOnly);
    // The reader must be open first: a non-blocking open for writing fails on a fifo that nobody
    // reads.
    int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Six bytes fit in the pipe's buffer, so the write finishes before anything is read, and they
    // stay readable after the writer closes.
    ASSERT_EQ(::write(writer, "abcdef", 6), 6);
    ::close(writer);
    InputStream* in = file->getInputStream();
    char buffer[8] = {};
    EXPECT_EQ(in->read(buffer, 2), 2u);
    // Answers 0 although four bytes are waiting, so a 0 here does not mean the end of the data.
    EXPECT_EQ(in->available(), 0u);
    try {
        in->skip(2);
        FAIL() << "no exception";
    } catch (const FileSeekException& e) {
        EXPECT_STREQ(e.toString().getText(), "The file pointer cannot be set on the specified device or file.");
    }
    // All four remaining bytes arrive, so the failed skip consumed nothing. They overwrite the
    // start of a zeroed buffer, which keeps the string terminated.
    EXPECT_EQ(in->read(buffer, 8), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(in->read(buffer, 8), 0u) << "the writer has gone";
}

// Asked for a regular file, open refuses pipes and devices before anything is read, and never blocks.
TEST_F(SystemFileTest, RegularModeRefusesPipesAndDevices)
{
    for (Special kind : {Special::fifo, Special::devNull, Special::devZero, Special::linkToDevice}) {
        std::string name = makeSpecial(folder, kind);
        SCOPED_TRACE(name);
        try {
            open(name, readOnly | SystemFile::REGULAR);
            FAIL() << "no exception";
        } catch (const FileOpenException& e) {
            EXPECT_STREQ(e.toString().getText(), "The system cannot open the device or file specified.");
            EXPECT_STREQ(e.getName().getText(), "FileOpenException");
        }
        // The same name opens without REGULAR, so the refusal came from that flag and left no hold
        // on the file.
        EXPECT_NO_THROW(open(name, readOnly)) << "the refused file was let go";
    }
    std::string regular = folder.create("regular", "abc");
    std::filesystem::create_symlink(regular, folder.path("alias"));
    // A link is judged by what it leads to: the alias of a regular file passes, while the link to
    // a device above is refused. Each file is let go at the end of its turn, so the second
    // exclusive open of the same target succeeds.
    for (const std::string& name : {regular, folder.path("alias")}) {
        Pointer<SystemFile> file = open(name, readOnly | SystemFile::REGULAR);
        EXPECT_EQ(file->getSize(), 3u);
    }
}
#endif
