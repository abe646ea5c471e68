#include <platform/LastError.h>

#include <cerrno>

namespace tessera::platform {

namespace {

thread_local std::uint32_t lastError = ERROR_SUCCESS;

struct ErrnoEntry {
    int error;
    std::uint32_t code;
};

// The POSIX errors file and directory calls meet, with the code of the same meaning. EIO is reported as a
// write fault here; reads report ERROR_READ_FAULT themselves. EOVERFLOW is a position beyond 32 bits.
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
    {ENOMEDIUM, ERROR_NOT_READY},
    {EIO, ERROR_WRITE_FAULT},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENXIO, ERROR_OPEN_FAILED},
    {ENODEV, ERROR_OPEN_FAILED},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EOVERFLOW, ERROR_SEEK_ON_DEVICE},
    {EBUSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ESTALE, ERROR_FILE_INVALID},
    {EMEDIUMTYPE, ERROR_UNRECOGNIZED_MEDIA},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

} // namespace

std::uint32_t getLastError()
{
    return lastError;
}

void setLastError(std::uint32_t code)
{
    lastError = code;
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
    lastError = errorFromErrno(error);
}

} // namespace tessera::platform
