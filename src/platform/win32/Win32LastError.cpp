#include "Win32Api.h"

#include <cerrno>

namespace tessera::platform {

namespace {

struct ErrnoEntry {
    int error;
    std::uint32_t code;
};

// The C runtime's error numbers with the code of the same meaning, for the few callers that only have an
// errno; the system's own calls set the last error themselves.
constexpr ErrnoEntry errnoTable[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {EIO, ERROR_WRITE_FAULT},
    {EAGAIN, ERROR_SHARING_VIOLATION},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENXIO, ERROR_OPEN_FAILED},
    {ENODEV, ERROR_OPEN_FAILED},
    {ENOSPC, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EOVERFLOW, ERROR_SEEK_ON_DEVICE},
    {EBUSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

} // namespace

std::uint32_t getLastError()
{
    return ::GetLastError();
}

void setLastError(std::uint32_t code)
{
    ::SetLastError(code);
}

std::uint32_t errorFromErrno(int error)
{
    for (const ErrnoEntry& entry : errnoTable) {
        if (entry.error == error)
            return entry.code;
    }
    return ERROR_UNMAPPED_ERRNO | static_cast<std::uint32_t>(error);
}

void setLastErrorFromErrno(int error)
{
    ::SetLastError(errorFromErrno(error));
}

} // namespace tessera::platform
