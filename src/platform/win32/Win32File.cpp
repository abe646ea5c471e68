/*
 * Wraps Win32 file calls behind an opaque FileHandle, reporting failure through the return value
 * and the thread's last error. openFile yields the handle, the other functions take it, and
 * closeFile ends its use. Those functions first reject a null handle with ERROR_INVALID_HANDLE,
 * without reaching the system. The file position belongs to the system's file object, so readFile,
 * writeFile, setFilePointer and setEndOfFile on one handle all work from the same position.
 */
#include "Win32Api.h"

namespace tessera::platform {

namespace {

HANDLE native(FileHandle handle)
{
    return win32::handle_cast<HANDLE>(handle);
}

bool validate(FileHandle handle)
{
    if (handle)
        return true;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

std::uint64_t ticks(const FILETIME& time)
{
    // The halves join into one count of 100-nanosecond units: high 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

// The system's share modes do the work: it refuses a conflicting open with ERROR_SHARING_VIOLATION.
FileHandle openFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode)
{
    bool shared = (shareMode & FILE_SHARE_READ) != 0;
    // Only readers may share: FILE_SHARE_READ together with GENERIC_WRITE is refused before the
    // system is asked.
    if (!name || (shared && (desiredAccess & GENERIC_WRITE) != 0)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Access bits other than these two are dropped, and OPEN_EXISTING makes a missing file an
    // error instead of creating it.
    HANDLE file = ::CreateFileW(win32::widen(name).c_str(), desiredAccess & (GENERIC_READ | GENERIC_WRITE),
                                shared ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure becomes null here because validate tests for null only.
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // A directory does not open as a file; devices and pipes do, and isRegularFile tells them apart.
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &information) != 0 &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return win32::handle_cast<FileHandle>(file);
}

bool isRegularFile(FileHandle handle)
{
    if (!validate(handle) || ::GetFileType(native(handle)) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(native(handle), &information) != 0 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool closeFile(FileHandle handle)
{
    return validate(handle) && ::CloseHandle(native(handle)) != 0;
}

bool readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* transferred)
{
    ::DWORD done = 0;
    // At the end of a disk file ReadFile succeeds with zero bytes, so true with a count of 0 marks
    // the end; a null handle also stores 0 but returns false.
    bool ok = validate(handle) && ::ReadFile(native(handle), buffer, count, &done, nullptr) != 0;
    if (transferred)
        *transferred = done;
    return ok;
}

bool writeFile(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t* transferred)
{
    ::DWORD done = 0;
    bool ok = validate(handle) && ::WriteFile(native(handle), buffer, count, &done, nullptr) != 0;
    if (transferred)
        *transferred = done;
    return ok;
}

// Positions are 32-bit: the move is computed in 64 bits and refused, leaving the pointer, when its result
// is negative or does not fit below INVALID_SET_FILE_POINTER.
std::uint32_t setFilePointer(FileHandle handle, std::int32_t distance, std::uint32_t moveMethod)
{
    if (!validate(handle))
        return INVALID_SET_FILE_POINTER;
    LARGE_INTEGER origin{};
    switch (moveMethod) {
    case FILE_BEGIN:
        break;
    case FILE_CURRENT: {
        LARGE_INTEGER zero{};
        if (!::SetFilePointerEx(native(handle), zero, &origin, FILE_CURRENT))
            return INVALID_SET_FILE_POINTER;
        break;
    }
    case FILE_END:
        if (!::GetFileSizeEx(native(handle), &origin))
            return INVALID_SET_FILE_POINTER;
        break;
    default:
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a 100-byte file and FILE_END, a distance of -30 gives 70, while -101 gives -1 and is
    // refused below.
    std::int64_t target = origin.QuadPart + distance;
    if (target < 0) {
        ::SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // The highest position accepted is 0xFFFFFFFE, so a returned position can't be mistaken for
    // the failure value.
    if (target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
        ::SetLastError(ERROR_SEEK_ON_DEVICE);
        return INVALID_SET_FILE_POINTER;
    }
    LARGE_INTEGER position;
    position.QuadPart = target;
    if (!::SetFilePointerEx(native(handle), position, nullptr, FILE_BEGIN))
        return INVALID_SET_FILE_POINTER;
    return static_cast<std::uint32_t>(target);
}

bool flushFileBuffers(FileHandle handle)
{
    return validate(handle) && ::FlushFileBuffers(native(handle)) != 0;
}

bool setEndOfFile(FileHandle handle)
{
    if (!validate(handle))
        return false;
    // The file is cut or extended to the current position, so callers place the pointer first.
    if (::SetEndOfFile(native(handle)))
        return true;
    // NOTE: Wine answers ERROR_INVALID_PARAMETER for a handle opened without write access; Windows and the
    // framework's table say access denied.
    if (::GetLastError() == ERROR_INVALID_PARAMETER)
        ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

bool getFileTime(FileHandle handle, std::uint64_t* creation, std::uint64_t* lastAccess, std::uint64_t* lastWrite)
{
    FILETIME created, accessed, written;
    // On failure none of the outputs is written; on success null ones are skipped.
    if (!validate(handle) || !::GetFileTime(native(handle), &created, &accessed, &written))
        return false;
    if (creation)
        *creation = ticks(created);
    if (lastAccess)
        *lastAccess = ticks(accessed);
    if (lastWrite)
        *lastWrite = ticks(written);
    return true;
}

} // namespace tessera::platform
