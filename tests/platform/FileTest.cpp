/*
 * Exercises the file layer against real files in a temporary folder: opening and sharing, reading,
 * writing and seeking, access rights, times and file kinds. Failures are checked twice, by the
 * returned value and often by getLastError(), which is read straight after the failing call.
 * Sharing is tested between handles, between threads and between processes; for the last,
 * runChild() starts this binary again with a filter that runs only
 * PlatformFileChild.OpenNamedFile, which receives its orders in environment variables and answers
 * with its exit code.
 */
#include <platform/File.h>
#include <platform/LastError.h>
#include <platform/Time.h>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using tessera::test::TempFolder;

using namespace tessera::platform;

namespace {

constexpr std::uint32_t readWrite = GENERIC_READ | GENERIC_WRITE;

// Runs this test binary again with one test and the environment variables given ("NAME=value"); answers
// its exit code.
int runChild(std::vector<std::string> variables, const char* filter)
{
#ifdef _WIN32
    // The spawned process inherits this one's environment, so the variables are set here first and
    // taken away again after the wait.
    const char* program = __argv[0];
    for (const std::string& variable : variables) {
        if (_putenv(variable.c_str()) != 0)
            return -1;
    }
    const char* argv[] = {"child", filter, nullptr};
    intptr_t status = _spawnv(_P_WAIT, program, argv);
    // Keeps the text up to and including the equals sign: "TESSERA_CHILD_SHARED=1" becomes
    // "TESSERA_CHILD_SHARED=", which removes the variable on Windows. Left in place, it would make
    // later children open shared as well.
    for (const std::string& variable : variables)
        _putenv((variable.substr(0, variable.find('=') + 1)).c_str());
    return static_cast<int>(status);
#else
    // This link leads to the running binary whatever the working directory is. The arguments are
    // kept in writable storage because argv takes pointers to non-const char.
    char program[] = "/proc/self/exe";
    std::string option = filter;
    char* argv[] = {program, option.data(), nullptr};
    // The child gets these variables and nothing inherited, so one that is not passed is surely
    // unset there. The pointers lead into the strings of the parameter, hence the loop by
    // reference: pointers into loop copies would dangle before the spawn.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code and gives -1, which no expected result equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string readAll(FileHandle file)
{
    // One read from the handle's current position, not from the start of the file, and at most 256
    // bytes; the test files are far shorter.
    char buffer[256];
    std::uint32_t n = 0;
    EXPECT_TRUE(readFile(file, buffer, sizeof buffer, &n));
    return std::string(buffer, n);
}

} // namespace

TEST(PlatformFile, OpenMissingFileFailsWithFileNotFound)
{
    TempFolder folder;
    // Cleared first, so the code checked below must come from this open and not from an earlier
    // failure.
    setLastError(0);
    EXPECT_EQ(openFile(folder.path("missing").c_str(), GENERIC_READ), nullptr);
    EXPECT_EQ(getLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(folder.path("missing"))) << "open never creates";
}

TEST(PlatformFile, OpenRefusesDirectoriesAndPathsThroughFiles)
{
    TempFolder folder;
    EXPECT_EQ(openFile(folder.path().c_str(), GENERIC_READ), nullptr);
    EXPECT_EQ(getLastError(), ERROR_ACCESS_DENIED);
    std::string file = folder.create("plain", "x");
    // "plain" exists but is no directory, so the path breaks in its middle: path not found, rather
    // than file not found.
    EXPECT_EQ(openFile((file + "/inner").c_str(), GENERIC_READ), nullptr);
    EXPECT_EQ(getLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(PlatformFile, SecondOpenOfHeldFileIsASharingViolation)
{
    TempFolder folder;
    std::string name = folder.create("held", "abc");
    FileHandle first = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(first, nullptr);
    // An open that names no share mode admits nobody else, so even a second reader is turned away.
    for (std::uint32_t access : {GENERIC_READ, GENERIC_WRITE, readWrite}) {
        EXPECT_EQ(openFile(name.c_str(), access), nullptr);
        EXPECT_EQ(getLastError(), ERROR_SHARING_VIOLATION);
    }
    // Through another name of the same file too.
    std::filesystem::create_hard_link(name, folder.path("alias"));
    // A hard link is a second name for the same file, so a holder must be recognised by the file
    // itself; comparing path texts would let this open through.
    EXPECT_EQ(openFile(folder.path("alias").c_str(), GENERIC_READ), nullptr);
    EXPECT_EQ(getLastError(), ERROR_SHARING_VIOLATION);

    EXPECT_TRUE(closeFile(first));
    FileHandle again = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(again, nullptr) << "closing gives the file free";
    EXPECT_TRUE(closeFile(again));
}

// Run by the tests below in a fresh process of this binary: opens the file it is given, shared for reading
// when TESSERA_CHILD_SHARED is set, reads a byte of it and exits with the last error (0 when all went well).
TEST(PlatformFileChild, OpenNamedFile)
{
    // In an ordinary run of the whole binary the variable is absent and the test skips, since
    // going on would end the process for all the other tests.
    const char* name = std::getenv("TESSERA_CHILD_OPEN");
    if (!name)
        GTEST_SKIP() << "only run as the child of the tests of other processes' opens";
    std::uint32_t share = std::getenv("TESSERA_CHILD_SHARED") ? FILE_SHARE_READ : 0;
    FileHandle file = openFile(name, GENERIC_READ, share);
    char byte = 0;
    std::uint32_t n = 0;
    // 255 keeps a failed read apart from a failed open, which exits with its error code.
    if (file && (!readFile(file, &byte, 1, &n) || n != 1))
        std::_Exit(255);
    // POSIX hands the parent only the low eight bits of an exit code, which is enough for
    // ERROR_SHARING_VIOLATION (32). The file is not closed here; the end of the process releases
    // it.
    std::_Exit(file ? 0 : static_cast<int>(getLastError()));
}

TEST(PlatformFile, AnotherProcessCannotOpenAHeldFile)
{
    TempFolder folder;
    std::string name = folder.create("held", "abc");
    auto childOpens = [&] {
        return runChild({"TESSERA_CHILD_OPEN=" + name}, "--gtest_filter=PlatformFileChild.OpenNamedFile");
    };
    FileHandle held = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(childOpens(), static_cast<int>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(closeFile(held));
    // The same child now succeeds, which shows that the refusal came from the hold and not from a
    // child that could not run or find the file.
    EXPECT_EQ(childOpens(), 0);
}

// How a second open of a file fares while a first one holds it, in one process: shared-read opens admit
// each other and nothing else.
TEST(PlatformFile, SharedReadOpensAdmitEachOtherAndKeepExclusiveOpensOut)
{
    struct Open {
        std::uint32_t access;
        std::uint32_t share;
    };
    struct Case {
        Open first;
        Open second;
        std::uint32_t error; // of the second open; 0 when it succeeds
    };
    const Open sharedRead{GENERIC_READ, FILE_SHARE_READ};
    // Each row reads: first open, second open, error of the second. Sharing needs both sides to
    // agree, so a shared read fails after an exclusive one just as an exclusive one fails after a
    // shared one.
    const Case cases[] = {
        {sharedRead, sharedRead, 0},
        {sharedRead, {GENERIC_READ, 0}, ERROR_SHARING_VIOLATION},
        {sharedRead, {GENERIC_WRITE, 0}, ERROR_SHARING_VIOLATION},
        {sharedRead, {readWrite, 0}, ERROR_SHARING_VIOLATION},
        {{GENERIC_READ, 0}, sharedRead, ERROR_SHARING_VIOLATION},
        {{readWrite, 0}, sharedRead, ERROR_SHARING_VIOLATION},
    };
    // All rows use one file, so a handle left open by one row would make a later exclusive first
    // open fail.
    TempFolder folder;
    std::string name = folder.create("data", "abc");
    std::filesystem::create_hard_link(name, folder.path("alias"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.access << "/" << c.first.share << " then " << c.second.access << "/"
                                        << c.second.share);
        FileHandle first = openFile(name.c_str(), c.first.access, c.first.share);
        ASSERT_NE(first, nullptr);
        // The rule must hold through the file's own name and through its hard link alike.
        for (const std::string& path : {name, folder.path("alias")}) {
            setLastError(0);
            FileHandle second = openFile(path.c_str(), c.second.access, c.second.share);
            EXPECT_EQ(second != nullptr, c.error == 0) << path;
            if (second) {
                EXPECT_EQ(readAll(second), "abc") << "each handle reads from its own position";
                EXPECT_TRUE(closeFile(second));
            } else {
                EXPECT_EQ(getLastError(), c.error) << path;
            }
        }
        EXPECT_TRUE(closeFile(first));
    }
}

// A file stays shared while any of its readers holds it, and is free once the last has let it go.
TEST(PlatformFile, TheLastSharedReaderFreesTheFile)
{
    TempFolder folder;
    std::string name = folder.create("data", "abc");
    FileHandle a = openFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ);
    FileHandle b = openFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(closeFile(a));
    EXPECT_EQ(openFile(name.c_str(), GENERIC_READ), nullptr) << "b still reads it";
    EXPECT_EQ(getLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(closeFile(b));
    // Reading and writing needs the file exclusively, so success here proves that neither reader's
    // hold is left.
    FileHandle exclusive = openFile(name.c_str(), readWrite);
    ASSERT_NE(exclusive, nullptr);
    EXPECT_TRUE(closeFile(exclusive));
}

TEST(PlatformFile, SharedReadingIsForOpensThatOnlyRead)
{
    TempFolder folder;
    std::string name = folder.create("data", "abc");
    // Asking to share while writing is an invalid request in itself: nobody holds the file here,
    // so the error is not a sharing violation.
    for (std::uint32_t access : {GENERIC_WRITE, readWrite}) {
        setLastError(0);
        EXPECT_EQ(openFile(name.c_str(), access, FILE_SHARE_READ), nullptr) << access;
        EXPECT_EQ(getLastError(), ERROR_INVALID_PARAMETER) << access;
    }
    FileHandle exclusive = openFile(name.c_str(), readWrite);
    ASSERT_NE(exclusive, nullptr) << "the refused opens hold nothing";
    EXPECT_TRUE(closeFile(exclusive));
}

// Another process reads a file this one reads shared, and cannot take it exclusively meanwhile. A file held
// exclusively keeps the other process's shared read out where the system's share modes rule it (Windows);
// on POSIX, where any reader may lock a file, nothing another process holds stops a shared read.
TEST(PlatformFile, AnotherProcessSharesReadingButCannotTakeTheFile)
{
#ifdef _WIN32
    constexpr int sharedAfterExclusive = ERROR_SHARING_VIOLATION;
#else
    // On POSIX the row {0, true} therefore expects the child to exit with 0, although this process
    // holds the file exclusively.
    constexpr int sharedAfterExclusive = 0;
#endif
    struct Case {
        std::uint32_t held; // share mode of this process's open
        bool childShares;
        int childResult;
    };
    const Case cases[] = {
        {FILE_SHARE_READ, true, 0},
        {FILE_SHARE_READ, false, ERROR_SHARING_VIOLATION},
        {0, true, sharedAfterExclusive},
        {0, false, ERROR_SHARING_VIOLATION},
    };
    TempFolder folder;
    std::string name = folder.create("held", "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", child shares " << c.childShares);
        FileHandle held = openFile(name.c_str(), GENERIC_READ, c.held);
        ASSERT_NE(held, nullptr);
        std::vector<std::string> variables{"TESSERA_CHILD_OPEN=" + name};
        if (c.childShares)
            variables.push_back("TESSERA_CHILD_SHARED=1");
        EXPECT_EQ(runChild(variables, "--gtest_filter=PlatformFileChild.OpenNamedFile"), c.childResult);
        // The child may have read a byte, but through its own handle; this one must still stand at
        // the start and give all three.
        EXPECT_EQ(readAll(held), "abc");
        EXPECT_TRUE(closeFile(held));
    }
}

#ifndef _WIN32 // flock() from outside the layer
// Anyone who may read a file may lock it: such a lock keeps exclusive opens out, as any holder does, but
// never a shared read.
TEST(PlatformFile, AReadersLockNeverStopsASharedRead)
{
    TempFolder folder;
    std::string name = folder.create("data", "abc");
    for (int operation : {LOCK_EX, LOCK_SH}) {
        SCOPED_TRACE(operation == LOCK_EX ? "LOCK_EX" : "LOCK_SH");
        // Opened without the layer, as a foreign program would do. A flock() lock belongs to this
        // one open, so it conflicts with locks taken through other opens even inside the same
        // process. Closing the descriptor at the end of the round drops the lock before the next
        // kind is tried.
        int outsider = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(outsider, 0);
        // LOCK_NB makes a conflict fail at once instead of blocking the test.
        ASSERT_EQ(::flock(outsider, operation | LOCK_NB), 0);
        FileHandle shared = openFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ);
        ASSERT_NE(shared, nullptr) << "error " << getLastError();
        EXPECT_EQ(readAll(shared), "abc");
        EXPECT_TRUE(closeFile(shared));
        // The shared handle is closed by now, so only the outsider's lock stands in the way; even
        // LOCK_SH is enough to refuse an exclusive open.
        EXPECT_EQ(openFile(name.c_str(), GENERIC_READ), nullptr);
        EXPECT_EQ(getLastError(), ERROR_SHARING_VIOLATION);
        ::close(outsider);
    }
}
#endif

TEST(PlatformFile, ReadWriteSeekAndEndOfFile)
{
    TempFolder folder;
    std::string name = folder.create("data", "");
    FileHandle file = openFile(name.c_str(), readWrite);
    ASSERT_NE(file, nullptr);
    std::uint32_t n = 0;
    EXPECT_TRUE(writeFile(file, "hello world", 11, &n));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(setFilePointer(file, 0, FILE_CURRENT), 11u);
    // A read of no bytes is valid even with a null buffer.
    EXPECT_TRUE(readFile(file, nullptr, 0, &n));
    char byte;
    // The end of the file shows as success with a count of 0, so a reading loop must test the
    // count and not only the result.
    EXPECT_TRUE(readFile(file, &byte, 1, &n)) << "reading at the end succeeds";
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(setFilePointer(file, 6, FILE_BEGIN), 6u);
    EXPECT_EQ(readAll(file), "world");
    // The file has 11 bytes, so 5 back from the end is 6; 2 back from there is 4.
    EXPECT_EQ(setFilePointer(file, -5, FILE_END), 6u);
    EXPECT_EQ(setFilePointer(file, -2, FILE_CURRENT), 4u);
    EXPECT_EQ(setFilePointer(file, 20, FILE_BEGIN), 20u) << "beyond the end is allowed";

    EXPECT_EQ(setFilePointer(file, 5, FILE_BEGIN), 5u);
    // Cuts the file at the pointer, leaving the 5 bytes of "hello". Below, the same call with the
    // pointer at 8 makes the file longer.
    EXPECT_TRUE(setEndOfFile(file));
    EXPECT_EQ(setFilePointer(file, 0, FILE_END), 5u);
    EXPECT_EQ(setFilePointer(file, 8, FILE_BEGIN), 8u);
    EXPECT_TRUE(setEndOfFile(file)) << "extends with zeros";
    EXPECT_TRUE(flushFileBuffers(file));
    EXPECT_TRUE(closeFile(file));
    EXPECT_EQ(std::filesystem::file_size(name), 8u);
}

TEST(PlatformFile, FailedSeeksLeaveThePointer)
{
    TempFolder folder;
    std::string name = folder.create("data", "0123456789");
    FileHandle file = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(setFilePointer(file, 3, FILE_BEGIN), 3u);
    // 3 - 4 would be -1, before the start of the file. The call after it passes 7, which is none
    // of the three seek origins. The last seek, by 0 from the current position, shows that both
    // left the pointer at 3.
    EXPECT_EQ(setFilePointer(file, -4, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(getLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(setFilePointer(file, 0, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(getLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(setFilePointer(file, 0, FILE_CURRENT), 3u);
    EXPECT_TRUE(closeFile(file));
}

TEST(PlatformFile, PositionsBeyond32BitsAreErrorsNotSmallNumbers)
{
    TempFolder folder;
    std::string name = folder.create("large", "");
    // 4294967396 bytes, just too many for a 32-bit position: cut to its low 32 bits, the end would
    // look like position 100.
    std::filesystem::resize_file(name, (1ull << 32) + 100); // sparse
    FileHandle file = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(setFilePointer(file, 0, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(getLastError(), ERROR_SEEK_ON_DEVICE);
    EXPECT_EQ(setFilePointer(file, 0, FILE_CURRENT), 0u);
    EXPECT_EQ(setFilePointer(file, 0x7FFFFFFF, FILE_BEGIN), 0x7FFFFFFFu);
    // Two of the largest signed 32-bit steps reach 0xFFFFFFFE, the last position that can be
    // reported. One more would be 0xFFFFFFFF, which is INVALID_SET_FILE_POINTER itself, so it has
    // to be an error.
    EXPECT_EQ(setFilePointer(file, 0x7FFFFFFF, FILE_CURRENT), 0xFFFFFFFEu);
    EXPECT_EQ(setFilePointer(file, 1, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(getLastError(), ERROR_SEEK_ON_DEVICE);
    EXPECT_TRUE(closeFile(file));
}

TEST(PlatformFile, AccessIsWhatWasAskedFor)
{
    TempFolder folder;
    std::string name = folder.create("data", "abc");
    FileHandle file = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(file, nullptr);
    // Starts at 99 so that the 0 checked below must have been written by the failing call.
    std::uint32_t n = 99;
    EXPECT_FALSE(writeFile(file, "x", 1, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(setEndOfFile(file));
    EXPECT_EQ(getLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(closeFile(file));

    // Writing does not bring reading with it: this handle must refuse the read and set the count
    // to 0 too.
    file = openFile(name.c_str(), GENERIC_WRITE);
    ASSERT_NE(file, nullptr);
    char buffer[4];
    EXPECT_FALSE(readFile(file, buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(closeFile(file));
}

TEST(PlatformFile, TimesAreTicksSince1601)
{
    TempFolder folder;
    std::uint64_t before = getSystemTimeAsFileTime();
    std::string name = folder.create("data", "abc");
    FileHandle file = openFile(name.c_str(), GENERIC_READ);
    ASSERT_NE(file, nullptr);
    std::uint64_t creation = 0, access = 0, write = 0;
    EXPECT_TRUE(getFileTime(file, &creation, &access, &write));
    std::uint64_t after = getSystemTimeAsFileTime();
    // File systems stamp with their own (coarser) clock: allow a few seconds either side.
    constexpr std::uint64_t slack = 5 * 10000000ull;
    // A tick is 100 nanoseconds, so the slack is 50 000 000 ticks, or 5 seconds. A time counted
    // from 1970 or in another unit would fall far outside this window.
    for (std::uint64_t t : {creation, access, write}) {
        EXPECT_GT(t, before - slack);
        EXPECT_LT(t, after + slack);
    }
    EXPECT_LE(creation, write + slack);
    // Each of the three results may be left out by passing null.
    EXPECT_TRUE(getFileTime(file, nullptr, nullptr, nullptr));
    EXPECT_TRUE(closeFile(file));
}

TEST(PlatformFile, NullHandlesAreInvalidHandles)
{
    // Not 0 at first, so the failed read has to reset it.
    std::uint32_t n = 1;
    char byte;
    EXPECT_FALSE(readFile(nullptr, &byte, 1, &n));
    EXPECT_EQ(getLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(setFilePointer(nullptr, 0, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(closeFile(nullptr));
    EXPECT_EQ(getLastError(), ERROR_INVALID_HANDLE);
}

TEST(PlatformFile, ThreadsRacingForOneFileGetItOneAtATime)
{
    TempFolder folder;
    std::string name = folder.create("contended", "");
    std::atomic<int> holders{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> wins{0};
    std::atomic<int> unexpectedErrors{0};
    auto contend = [&] {
        for (int i = 0; i < 200; ++i) {
            FileHandle file = openFile(name.c_str(), GENERIC_READ);
            if (!file) {
                // Losing the race is expected and the loop simply tries again; any other error is
                // counted as a fault.
                if (getLastError() != ERROR_SHARING_VIOLATION)
                    ++unexpectedErrors;
                continue;
            }
            // The counter goes up after the open and down before the close, so it covers only time
            // in which the file is held. Lowered after the close, it could count the other
            // thread's rightful open as an overlap.
            if (++holders > 1)
                ++overlaps;
            ++wins;
            --holders;
            closeFile(file);
        }
    };
    std::thread a(contend), b(contend);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(unexpectedErrors.load(), 0);
    // Without a single successful open, the zero overlaps above would prove nothing.
    EXPECT_GT(wins.load(), 0);
}

// Pipes open without waiting for a writer, and only ordinary files count as regular.
TEST(PlatformFile, OnlyOrdinaryFilesAreRegular)
{
    TempFolder folder;
    std::string plain = folder.path("plain");
    FILE* out = std::fopen(plain.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    struct Case {
        std::string name;
        bool regular;
    };
#ifdef _WIN32
    // Windows has no FIFO in the file system; its null device stands for the files that are not ordinary.
    const std::vector<Case> cases{{plain, true}, {"NUL", false}};
#else
    // The FIFO has no writer. A plain blocking open for reading would wait for one and hang the
    // test in the loop below.
    std::string fifo = folder.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<Case> cases{{plain, true}, {fifo, false}, {"/dev/null", false}, {"/dev/zero", false}};
#endif
    for (const Case& c : cases) {
        FileHandle file = openFile(c.name.c_str(), GENERIC_READ);
        // Files that are not ordinary still open successfully; it is up to the caller to ask
        // isRegularFile() afterwards.
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(isRegularFile(file), c.regular) << c.name;
        EXPECT_TRUE(closeFile(file));
    }
    EXPECT_FALSE(isRegularFile(nullptr));
}
