/*
 * Reads a file's status and gives its times as 100-nanosecond ticks since 1601. readFileStatus
 * asks statx first and turns to readWithStat on ENOSYS or EINVAL; both fill the same fields and
 * pass every timestamp through fileTimeFromUnix. On failure the caller's status stays as it was
 * and errno holds the reason.
 */
#include "PosixFileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace tessera::platform::posix {

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t epochDifference = 11644473600LL;
constexpr std::int64_t ticksPerSecond = 10000000LL;

std::uint64_t fromStatx(const struct statx_timestamp& t)
{
    return fileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

bool readWithStat(int fd, const char* name, int flags, FileStatus& status)
{
    struct stat st {};
    int result = name ? fstatat(fd, name, &st, flags) : fstat(fd, &st);
    if (result != 0)
        return false;
    status.lastAccess = fileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    status.lastWrite = fileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    std::uint64_t changed = fileTimeFromUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    // The change time moves on with a chmod and the write time can be set back, so the earlier one
    // is the closer bound: changed 500 and written 300 give 300.
    status.creation = changed < status.lastWrite ? changed : status.lastWrite;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.directory = S_ISDIR(st.st_mode);
    status.ownerWritable = (st.st_mode & S_IWUSR) != 0;
    return true;
}

} // namespace

std::uint64_t fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    // Unix second 0 becomes 11644473600 * 10000000 = 116444736000000000 ticks; nanoseconds below a
    // full 100 are dropped.
    std::int64_t since1601 = seconds + epochDifference;
    if (since1601 < 0)
        return 0;
    return static_cast<std::uint64_t>(since1601) * ticksPerSecond + static_cast<std::uint64_t>(nanoseconds / 100);
}

bool readFileStatus(int fd, const char* name, FileStatus& status, bool followLinks)
{
    int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    struct statx sx {};
    const char* path = name ? name : "";
    int statxFlags = flags | (name ? 0 : AT_EMPTY_PATH);
    if (statx(fd, path, statxFlags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        // NOTE: kernels or file systems without statx still answer the classic call.
        if (errno != ENOSYS && errno != EINVAL)
            return false;
        return readWithStat(fd, name, flags, status);
    }
    status.lastAccess = fromStatx(sx.stx_atime);
    status.lastWrite = fromStatx(sx.stx_mtime);
    // Asking for the birth time does not guarantee it: the mask tells whether the file system
    // supplied one.
    if (sx.stx_mask & STATX_BTIME) {
        status.creation = fromStatx(sx.stx_btime);
    } else {
        std::uint64_t changed = fromStatx(sx.stx_ctime);
        status.creation = changed < status.lastWrite ? changed : status.lastWrite;
    }
    status.size = sx.stx_size;
    status.directory = S_ISDIR(sx.stx_mode);
    status.ownerWritable = (sx.stx_mode & S_IWUSR) != 0;
    return true;
}

} // namespace tessera::platform::posix
