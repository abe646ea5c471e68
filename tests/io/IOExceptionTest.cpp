/*
 * Checks the names, default messages and class chains of the I/O exceptions, and how
 * throwSystemError turns a numeric code into one of them. Exceptions are flattened into plain
 * strings as soon as they are built or caught, so the tests can compare them in tables. A code
 * with a row gives that row's class and message; a code without one still throws, as a plain
 * IOException.
 */
#include <tessera/io/DiskFullException.h>
#include <tessera/io/FileExistsException.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/FileOpenException.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/FileSeekException.h>
#include <tessera/io/FileWriteException.h>
#include <tessera/io/IOException.h>
#include <tessera/io/IllegalPositionModeException.h>
#include <tessera/io/SystemError.h>

#include <gtest/gtest.h>

#include <string>

using namespace tessera;
using namespace tessera::io;

namespace {

// Holds copies of the texts, so it stays usable after the exception it describes is destroyed.
struct Caught {
    std::string name;
    std::string message;
    std::string chain;
};

// Also works through a base reference: the getters answer for the object that was really thrown,
// which is what mapped() relies on.
template <typename E>
Caught describe(const E& e)
{
    return {e.getName().getText(), e.toString().getText(), e.getClassName().getText()};
}

// Catches by reference so that the thrown object keeps its own class. If nothing is thrown the
// answer is three empty strings, which match no expected row, so the tests fail instead of passing
// by accident.
Caught mapped(std::uint32_t code)
{
    try {
        throwSystemError(code);
    } catch (const IOException& e) {
        return describe(e);
    }
    return {};
}

const std::string root = "Object:Exception:IOException";

} // namespace

TEST(IOException, FamilyChainsNamesAndDefaultMessages)
{
    struct Row {
        Caught actual;
        const char* name;
        std::string chain;
    };
    // Each temporary exception lives only until its describe() call is done; the row keeps the
    // strings. The last class sits one level deeper than the others, below FileSeekException, so
    // its chain has an extra link.
    const Row rows[] = {
        {describe(IOException()), "IOException", root},
        {describe(FileNotFoundException()), "FileNotFoundException", root + ":FileNotFoundException"},
        {describe(FileExistsException()), "FileExistsException", root + ":FileExistsException"},
        {describe(DiskFullException()), "DiskFullException", root + ":DiskFullException"},
        {describe(FileWriteException()), "FileWriteException", root + ":FileWriteException"},
        {describe(FileReadException()), "FileReadException", root + ":FileReadException"},
        {describe(FileOpenException()), "FileOpenException", root + ":FileOpenException"},
        {describe(FileSeekException()), "FileSeekException", root + ":FileSeekException"},
        {describe(IllegalPositionModeException()), "IllegalPositionModeException",
         root + ":FileSeekException:IllegalPositionModeException"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.actual.name, row.name);
        EXPECT_EQ(row.actual.message, row.name) << "the default message is the bare name";
        EXPECT_EQ(row.actual.chain, row.chain);
    }
}

TEST(IOException, CopyKeepsTheMessage)
{
    FileNotFoundException original("gone");
    FileNotFoundException copy(original);
    EXPECT_STREQ(copy.toString().getText(), "gone");
    // The copy is an object with its own count and does not share that of the original.
    EXPECT_EQ(copy.getReferenceCount(), 1);
}

TEST(SystemError, EveryRowOfTheErrorTable)
{
    struct Row {
        std::uint32_t code;
        const char* exception;
        const char* message;
    };
    const Row rows[] = {
        {2, "FileNotFoundException", "The system cannot find the file specified."},
        {4, "FileOpenException", "The system cannot open the file."},
        {19, "FileWriteException", "The media is write protected."},
        {25, "IOException", "The drive cannot locate a specific area or track on the disk."},
        {29, "FileWriteException", "The system cannot write to the specified device."},
        {30, "FileReadException", "The system cannot read from the specified device."},
        {32, "IOException", "The process cannot access the file because it is being used by another process."},
        {34, "IOException", "The wrong diskette is in the drive."},
        {80, "FileExistsException", "The file exists."},
        {110, "FileOpenException", "The system cannot open the device or file specified."},
        {112, "DiskFullException", "There is not enough space on the disk."},
        {132, "FileSeekException", "The file pointer cannot be set on the specified device or file."},
        {1005, "IOException", "The volume does not contain a recognized file system."},
        {1006, "IOException",
         "The volume for a file has been externally altered so that the opened file is no longer valid."},
        {1785, "IOException", "The disk media is not recognized. It may not be formatted."},
    };
    for (const Row& row : rows) {
        Caught caught = mapped(row.code);
        std::string name = row.exception;
        EXPECT_EQ(caught.name, name) << row.code;
        EXPECT_EQ(caught.message, row.message) << row.code;
        // A plain IOException ends its chain at the root, so nothing is appended for it. Code 25
        // gives "Object:Exception:IOException", while code 2 gives the same text followed by
        // ":FileNotFoundException".
        EXPECT_EQ(caught.chain, name == "IOException" ? root : root + ":" + name) << row.code;
    }
}

TEST(SystemError, CodesWithoutARowGiveThePlainIOException)
{
    // Zero is included, so even that code throws. The last value is 18 with one higher bit set:
    // neither it nor 18 alone has a row, and the message falls back to the class name.
    for (std::uint32_t code : {0u, 3u, 5u, 18u, 87u, 131u, 0x20000000u | 18u}) {
        Caught caught = mapped(code);
        EXPECT_EQ(caught.name, "IOException") << code;
        EXPECT_EQ(caught.message, "IOException") << code;
        EXPECT_EQ(caught.chain, root) << code;
    }
}

TEST(SystemError, MappedExceptionsAreCaughtByTheirOwnClass)
{
    EXPECT_THROW(throwSystemError(2), FileNotFoundException);
    EXPECT_THROW(throwSystemError(112), DiskFullException);
    EXPECT_THROW(throwSystemError(132), FileSeekException);
    // The same code as the line before, now caught as the base of the whole family, so handlers
    // can be as broad or as narrow as they need.
    EXPECT_THROW(throwSystemError(132), Exception);
}
