// The error numbers of the C library with the last-error code of the same meaning, for both runtimes: the
// POSIX one maps every failing file and directory call through it, the Win32 one the few callers that only
// have an errno (the system's own calls set the last error themselves).
#include <platform/LastError.h>

#include <cerrno>

namespace tessera::platform {

namespace {

struct ErrnoEntry {
    int error;
    std::uint32_t code;
};

// EIO is reported as a write fault here; reads report ERROR_READ_FAULT themselves. EOVERFLOW is a position
// beyond 32 bits. Where two names share a number on a system (EAGAIN and EWOULDBLOCK on Linux), the first
// row answers, with the same code. The media and file-system errors only some systems have are kept
// where they exist.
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
#ifdef ENOMEDIUM
    {ENOMEDIUM, ERROR_NOT_READY},
#endif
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
#ifdef EDQUOT
    {EDQUOT, ERROR_DISK_FULL},
#endif
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EOVERFLOW, ERROR_SEEK_ON_DEVICE},
    {EBUSY, ERROR_BUSY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
#ifdef ESTALE
    {ESTALE, ERROR_FILE_INVALID},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, ERROR_UNRECOGNIZED_MEDIA},
#endif
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
};

} // namespace

std::uint32_t errorFromErrno(int error)
{
    for (const ErrnoEntry& entry : errnoTable) {
        if (entry.error == error)
            return entry.code;
    }
    return ERROR_UNMAPPED_ERRNO | static_cast<std::uint32_t>(error);
}

} // namespace tessera::platform
