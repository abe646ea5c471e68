#include <platform/FileReplace.h>
#include <platform/LastError.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tessera::platform {

namespace {

// Whether the file's data is on the device: without it, a crash soon after the rename may leave the
// name with an empty file where a good one was.
bool syncData(const char* name)
{
    int fd = -1;
    do {
        fd = ::open(name, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

BOOL replaceFile(const char* from, const char* to)
{
    if (!from || !to) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!syncData(from) || ::rename(from, to) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

} // namespace tessera::platform
