/*
 * Lists the entries of one directory whose names match a wildcard, on top of opendir and readdir.
 * findFirstFile splits the pattern at its last slash, opens the directory and returns a record
 * that findNextFile reads on from and findClose must release. Both searches go through nextMatch,
 * which leaves errno at 0 at the end of the directory, so the callers can tell that from a read
 * error.
 */
#include <platform/Directory.h>
#include <platform/LastError.h>

#include "PosixFileTimes.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>

namespace tessera::platform {

struct FindRecord {
    DIR* directory;
    std::string wildcard;
};

namespace {

// "*" matches any run of characters, "?" exactly one; everything else matches itself, case by case.
bool matches(const char* wildcard, const char* name)
{
    // The last star seen, and where in the name the text after it is being tried. On a mismatch
    // the star takes one more character and matching resumes: for "a*c" and "abcbc", the first "c"
    // fits but text remains, so the star grows until the final "c" ends both.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*wildcard == '*') {
            star = wildcard++;
            resume = name;
        } else if (*wildcard == '?' || *wildcard == *name) {
            ++wildcard;
            ++name;
        } else if (star) {
            wildcard = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name, so "abc*" matches "abc".
    while (*wildcard == '*')
        ++wildcard;
    return *wildcard == 0;
}

bool matchesName(const std::string& wildcard, const char* name)
{
    // NOTE: "*.*" has always meant every name, with or without a dot.
    return wildcard == "*.*" || matches(wildcard.c_str(), name);
}

void splitTime(std::uint64_t ticks, FindFileTime& time)
{
    time.lowDateTime = static_cast<std::uint32_t>(ticks);
    time.highDateTime = static_cast<std::uint32_t>(ticks >> 32);
}

std::uint32_t attributesOf(const posix::FileStatus& status)
{
    if (status.directory)
        return FILE_ATTRIBUTE_DIRECTORY;
    return status.ownerWritable ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

void fill(DIR* directory, const char* name, FindData& data)
{
    std::memset(&data, 0, sizeof data);
    // The zeroed buffer and the spared last byte keep a cut-off name terminated.
    std::strncpy(data.fileName, name, sizeof data.fileName - 1);
    posix::FileStatus status;
    int fd = ::dirfd(directory);
    // A dangling link is still listed, with the link's own status.
    if (!posix::readFileStatus(fd, name, status) && !posix::readFileStatus(fd, name, status, false)) {
        // An entry whose status cannot be read is still reported, with its name and with zero
        // times and size.
        data.fileAttributes = FILE_ATTRIBUTE_NORMAL;
        return;
    }
    data.fileAttributes = attributesOf(status);
    splitTime(status.creation, data.creationTime);
    splitTime(status.lastAccess, data.lastAccessTime);
    splitTime(status.lastWrite, data.lastWriteTime);
    data.fileSizeHigh = static_cast<std::uint32_t>(status.size >> 32);
    data.fileSizeLow = static_cast<std::uint32_t>(status.size);
}

// Reads on to the next entry the wildcard matches; false at the end or on a read error.
bool nextMatch(FindRecord& record, FindData& data)
{
    for (;;) {
        // readdir returns null both at the end and on an error, and sets errno only for the error.
        errno = 0;
        struct dirent* entry = ::readdir(record.directory);
        if (!entry)
            return false;
        if (matchesName(record.wildcard, entry->d_name)) {
            fill(record.directory, entry->d_name, data);
            return true;
        }
    }
}

std::uint32_t openError(int error)
{
    switch (error) {
    // Only the directory is opened here, so a missing one is a path error; a wildcard without
    // matches gives ERROR_FILE_NOT_FOUND instead.
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    default:
        return errorFromErrno(error);
    }
}

} // namespace

char pathSeparator()
{
    return '/';
}

bool isPathSeparator(char c)
{
    return c == '/';
}

FindHandle findFirstFile(const char* pattern, FindData* data)
{
    if (!pattern || !data) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string text(pattern);
    std::string::size_type slash = text.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);

    DIR* dir = ::opendir(directory.c_str());
    if (!dir) {
        setLastError(openError(errno));
        return nullptr;
    }
    auto* record = new FindRecord{dir, wildcard};
    if (!nextMatch(*record, *data)) {
        // Saved before findClose, whose closedir may change errno.
        int error = errno;
        findClose(record);
        setLastError(error ? errorFromErrno(error) : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return record;
}

bool findNextFile(FindHandle handle, FindData* data)
{
    if (!handle || !data) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (nextMatch(*handle, *data))
        return true;
    setLastError(errno ? errorFromErrno(errno) : ERROR_NO_MORE_FILES);
    return false;
}

bool findClose(FindHandle handle)
{
    if (!handle) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    ::closedir(handle->directory);
    delete handle;
    return true;
}

} // namespace tessera::platform
