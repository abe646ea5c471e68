/*
 * Pins how errno values turn into Windows error codes and that the last error is kept per thread.
 * The expected codes are written as plain numbers, so a wrong constant in the library would show
 * as well as a wrong mapping. A value without a mapping has to stay recognisable instead of
 * becoming some general code.
 */
#include <platform/LastError.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

using namespace tessera::platform;

TEST(LastError, ErrnoTable)
{
    // Several errno values may share one code, as EACCES, EPERM and EISDIR all give 5, so the
    // mapping cannot be reversed.
    struct Row {
        int error;
        std::uint32_t code;
    };
    const Row rows[] = {
        {0, 0},
        {ENOENT, 2},
        {ENOTDIR, 3},
        {EMFILE, 4},
        {ENFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EISDIR, 5},
        {EBADF, 6},
        {ENOMEM, 8},
        {EROFS, 19},
        {EIO, 29},
        {EAGAIN, 32},
        {ETXTBSY, 32},
        {ENOTSUP, 50},
        {EEXIST, 80},
        {EINVAL, 87},
        {ENXIO, 110},
        {ENODEV, 110},
        {ENOSPC, 112},
        {ESPIPE, 132},
        {EOVERFLOW, 132},
        {EBUSY, 170},
        {ENAMETOOLONG, 206},
        {EFBIG, 223},
        {ELOOP, 1921},
#ifndef _WIN32
        // Linux's own errors; the Windows C runtime has no such numbers.
        {ENOMEDIUM, 21},
        {EDQUOT, 112},
        {ESTALE, 1006},
        {EMEDIUMTYPE, 1785},
#endif
    };
    for (const Row& row : rows)
        EXPECT_EQ(errorFromErrno(row.error), row.code) << "errno " << row.error;
}

TEST(LastError, UnmappedErrnoKeepsItsNumberOutsideTheTable)
{
    // The errno is combined with a marker bit pattern, which keeps two unmapped errors distinct.
    EXPECT_EQ(errorFromErrno(EXDEV), ERROR_UNMAPPED_ERRNO | EXDEV);
    EXPECT_EQ(errorFromErrno(ECONNRESET), ERROR_UNMAPPED_ERRNO | ECONNRESET);
}

TEST(LastError, IsPerThread)
{
    setLastError(ERROR_FILE_NOT_FOUND);
    // Starts at 1 so that the ERROR_SUCCESS expected below must have been read by the new thread.
    std::uint32_t seenByOther = 1;
    std::thread other([&] {
        seenByOther = getLastError();
        setLastError(ERROR_DISK_FULL);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
#ifdef _WIN32
    // The system's own last error: starting and joining a thread may overwrite it on this thread, but
    // never with the other thread's code.
    EXPECT_NE(getLastError(), ERROR_DISK_FULL);
#else
    EXPECT_EQ(getLastError(), ERROR_FILE_NOT_FOUND);
#endif
    // Goes through the table above: ENOSPC gives 112, which is ERROR_DISK_FULL.
    setLastErrorFromErrno(ENOSPC);
    EXPECT_EQ(getLastError(), ERROR_DISK_FULL);
}
