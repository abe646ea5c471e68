#include <platform/File.h>
#include <platform/LastError.h>

#include "PosixFileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tessera::platform {

struct FileRecord {
    int fd;
    dev_t device;
    ino_t inode;
    bool shared;
};

namespace {

// How this process holds one file: exclusively by one handle, or shared by a number of readers.
struct Holders {
    bool exclusive = false;
    unsigned sharedReaders = 0;
};

// The files this process holds open. flock() alone would keep other processes out, but it is emulated with
// per-process locks on some network file systems, so the process keeps its own table as well.
struct OpenFileTable {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, Holders> files;
};

OpenFileTable& openFiles()
{
    // Never destroyed: files may still be closed while static objects are torn down at exit.
    static OpenFileTable* table = new OpenFileTable;
    return *table;
}

int openFlags(std::uint32_t desiredAccess)
{
    bool read = (desiredAccess & GENERIC_READ) != 0;
    bool write = (desiredAccess & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (read && write)
        return flags | O_RDWR;
    return flags | (write ? O_WRONLY : O_RDONLY);
}

int openRetrying(const char* name, int flags)
{
    int fd;
    do {
        fd = ::open(name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

FileHandle fail(int fd, std::uint32_t code)
{
    ::close(fd);
    setLastError(code);
    return nullptr;
}

// Claims the file for this handle, alone or shared with other readers; false with the last error set when
// the claim conflicts with a holder.
bool claim(const FileRecord& record)
{
    OpenFileTable& table = openFiles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.files.find({record.device, record.inode});
    if (found != table.files.end() && (found->second.exclusive || !record.shared)) {
        setLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    if (record.shared) {
        // Best effort: the lock keeps exclusive opens of other processes out, but a lock someone else holds
        // must not keep a reader out, since anyone who may read the file may lock it.
        ::flock(record.fd, LOCK_SH | LOCK_NB);
    } else if (::flock(record.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // NOTE: a file system without flock support still opens; the table then guards this process only.
        setLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    try {
        Holders& holders = table.files[{record.device, record.inode}];
        if (record.shared)
            ++holders.sharedReaders;
        else
            holders.exclusive = true;
    } catch (const std::bad_alloc&) {
        setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void unclaim(const FileRecord& record)
{
    OpenFileTable& table = openFiles();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.files.find({record.device, record.inode});
    if (found == table.files.end())
        return;
    if (record.shared && found->second.sharedReaders > 1)
        --found->second.sharedReaders;
    else
        table.files.erase(found);
}

bool validate(FileHandle handle)
{
    if (handle)
        return true;
    setLastError(ERROR_INVALID_HANDLE);
    return false;
}

} // namespace

FileHandle openFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode)
{
    bool shared = (shareMode & FILE_SHARE_READ) != 0;
    if (!name || (shared && (desiredAccess & GENERIC_WRITE) != 0)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Non-blocking only for the open itself, so that a FIFO without a writer cannot hang it.
    int fd = openRetrying(name, openFlags(desiredAccess));
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(fd, errorFromErrno(errno));
    if (S_ISDIR(st.st_mode))
        return fail(fd, ERROR_ACCESS_DENIED);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(fd, errorFromErrno(errno));
    FileRecord* record = new (std::nothrow) FileRecord{fd, st.st_dev, st.st_ino, shared};
    if (!record)
        return fail(fd, ERROR_NOT_ENOUGH_MEMORY);
    if (!claim(*record)) {
        ::close(fd);
        delete record;
        return nullptr;
    }
    return record;
}

bool isRegularFile(FileHandle handle)
{
    if (!validate(handle))
        return false;
    struct stat st {};
    return ::fstat(handle->fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool closeFile(FileHandle handle)
{
    if (!validate(handle))
        return false;
    // NOTE: Linux releases the descriptor even when close() fails, so it is never retried.
    int result = ::close(handle->fd);
    int error = errno;
    // Only after the lock went with the descriptor, so that the next open cannot find it still locked.
    unclaim(*handle);
    delete handle;
    if (result != 0 && error != EINTR) {
        setLastErrorFromErrno(error);
        return false;
    }
    return true;
}

bool readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* transferred)
{
    std::uint32_t done = 0;
    bool ok = validate(handle);
    while (ok && done < count) {
        ssize_t n = ::read(handle->fd, static_cast<char*>(buffer) + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            setLastError(errno == EIO ? ERROR_READ_FAULT : errorFromErrno(errno));
            ok = false;
        }
    }
    if (transferred)
        *transferred = done;
    return ok;
}

bool writeFile(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t* transferred)
{
    std::uint32_t done = 0;
    bool ok = validate(handle);
    while (ok && done < count) {
        ssize_t n = ::write(handle->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
        } else if (n == 0) {
            setLastError(ERROR_WRITE_FAULT);
            ok = false;
        } else if (errno != EINTR) {
            setLastErrorFromErrno(errno);
            ok = false;
        }
    }
    if (transferred)
        *transferred = done;
    return ok;
}

std::uint32_t setFilePointer(FileHandle handle, std::int32_t distance, std::uint32_t moveMethod)
{
    if (!validate(handle))
        return INVALID_SET_FILE_POINTER;
    off_t current = ::lseek(handle->fd, 0, SEEK_CUR);
    if (current < 0) {
        setLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t origin;
    switch (moveMethod) {
    case FILE_BEGIN:
        origin = 0;
        break;
    case FILE_CURRENT:
        origin = current;
        break;
    case FILE_END: {
        struct stat st {};
        if (::fstat(handle->fd, &st) != 0) {
            setLastErrorFromErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        origin = st.st_size;
        break;
    }
    default:
        setLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = origin + distance;
    if (target < 0) {
        setLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    // The answer is 32-bit and its all-ones value means failure, so larger positions cannot be answered.
    if (target >= static_cast<std::int64_t>(INVALID_SET_FILE_POINTER)) {
        setLastErrorFromErrno(EOVERFLOW);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(handle->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        setLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    return static_cast<std::uint32_t>(target);
}

bool flushFileBuffers(FileHandle handle)
{
    if (!validate(handle))
        return false;
    int result;
    do {
        result = ::fsync(handle->fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool setEndOfFile(FileHandle handle)
{
    if (!validate(handle))
        return false;
    off_t position = ::lseek(handle->fd, 0, SEEK_CUR);
    int result = position < 0 ? -1 : 0;
    while (result == 0 && ::ftruncate(handle->fd, position) != 0) {
        if (errno != EINTR)
            result = -1;
    }
    if (result != 0) {
        // NOTE: ftruncate on a descriptor not open for writing reports EINVAL or EBADF.
        setLastError(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED : errorFromErrno(errno));
        return false;
    }
    return true;
}

bool getFileTime(FileHandle handle, std::uint64_t* creation, std::uint64_t* lastAccess, std::uint64_t* lastWrite)
{
    if (!validate(handle))
        return false;
    posix::FileStatus status;
    if (!posix::readFileStatus(handle->fd, nullptr, status)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    if (creation)
        *creation = status.creation;
    if (lastAccess)
        *lastAccess = status.lastAccess;
    if (lastWrite)
        *lastWrite = status.lastWrite;
    return true;
}

} // namespace tessera::platform
