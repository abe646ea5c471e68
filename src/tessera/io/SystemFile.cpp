/*
 * Implements a file over one platform handle, which the object owns from a successful open until
 * close or destruction. The handle and the two access flags are cleared together, so reads and
 * writes after closing answer 0 without reaching the platform. Reading, writing and seeking share
 * the handle's single position; the size functions move it for a moment and then put it back. No
 * lock is taken here, so callers sharing an object between threads must keep their calls apart.
 */
#include <tessera/io/SystemFile.h>

#include <tessera/io/IOException.h>
#include <tessera/io/IllegalPositionModeException.h>
#include <tessera/io/SystemError.h>

#include <platform/File.h>
#include <platform/LastError.h>

#include <limits>
#include <new>

namespace tessera::io {

namespace {
// The farthest a single signed 32-bit move can go forward: 2147483647.
constexpr std::uint32_t longestMove = std::numeric_limits<std::int32_t>::max();
}

SystemFile* SystemFile::open(const String& name, std::uint32_t mode)
{
    // Checked before the handle exists, so there is nothing to release when it throws.
    if ((mode & SHARE_READ) && (mode & WRITE))
        throw IOException("shared reading is for reading only, opening " + name + " for writing");
    std::uint32_t access = 0;
    if (mode & READ)
        access |= platform::GENERIC_READ;
    if (mode & WRITE)
        access |= platform::GENERIC_WRITE;
    std::uint32_t share = (mode & SHARE_READ) ? platform::FILE_SHARE_READ : 0;
    Handle handle = platform::openFile(name.getText(), access, share);
    if (!handle)
        throwLastError("opening", name);
    // The handle is already open here and has no owner yet, so it is closed before throwing. The
    // error code is given explicitly because nothing failed in the system that would have set one.
    if ((mode & REGULAR) && !platform::isRegularFile(handle)) {
        platform::closeFile(handle);
        throwSystemError(platform::ERROR_OPEN_FAILED, "opening", name);
    }
    // Until the object is built nobody else would close the handle, so a failed allocation closes
    // it before the exception goes on.
    try {
        return new SystemFile(handle, name, (mode & READ) != 0, (mode & WRITE) != 0);
    } catch (const std::bad_alloc&) {
        platform::closeFile(handle);
        throw;
    }
}

SystemFile::SystemFile(Handle handle, const String& name, bool readable, bool writable)
    : handle(handle), writable(writable), readable(readable), name(name)
{
}

// The result of closing is dropped, because an exception leaving a destructor would end the
// program. After close() the handle is null and is not closed twice.
SystemFile::~SystemFile()
{
    if (handle)
        platform::closeFile(handle);
    handle = nullptr;
    writable = false;
    readable = false;
}

bool SystemFile::close()
{
    if (!handle)
        return true;
    // The result is kept while the state is cleared, so that even when this throws, the destructor
    // finds no handle to close again.
    bool closed = platform::closeFile(handle);
    handle = nullptr;
    writable = false;
    readable = false;
    if (!closed)
        throwLastError("closing", name);
    return true;
}

std::uint32_t SystemFile::write(const void* buffer, std::uint32_t count)
{
    if (!writable)
        return 0;
    std::uint32_t written = 0;
    // A short or failed write shows only in the count, so callers compare the result with what
    // they asked for.
    platform::writeFile(handle, buffer, count, &written);
    return written;
}

std::uint32_t SystemFile::read(void* buffer, std::uint32_t count)
{
    if (!readable)
        return 0;
    std::uint32_t got = 0;
    platform::readFile(handle, buffer, count, &got);
    return got;
}

std::uint32_t SystemFile::seek(std::int32_t offset, std::uint32_t mode)
{
    std::uint32_t origin;
    switch (mode) {
    case SEEK_BEGIN:
        origin = platform::FILE_BEGIN;
        break;
    case SEEK_CURRENT:
        origin = platform::FILE_CURRENT;
        break;
    case SEEK_FROM_END:
        origin = platform::FILE_END;
        break;
    // An unknown mode is rejected before the position has moved.
    default:
        throw IllegalPositionModeException();
    }
    std::uint32_t position = platform::setFilePointer(handle, offset, origin);
    if (position == platform::INVALID_SET_FILE_POINTER)
        throwLastError("seeking in", name);
    return position;
}

// Pipes and devices have no position, and one beyond 32 bits cannot be answered: both answer 0.
std::uint32_t SystemFile::getPosition()
{
    // Moving by 0 from the current place changes nothing and reports the position.
    std::uint32_t position = platform::setFilePointer(handle, 0, platform::FILE_CURRENT);
    return position == platform::INVALID_SET_FILE_POINTER ? 0 : position;
}

bool SystemFile::rewind()
{
    // The start is position 0, so any other answer, the failure marker included, counts as a
    // failure.
    if (platform::setFilePointer(handle, 0, platform::FILE_BEGIN) != 0)
        throwLastError("rewinding", name);
    return true;
}

bool SystemFile::flush()
{
    return platform::flushFileBuffers(handle);
}

// Pipes and devices have no size, and one beyond 32 bits cannot be answered: both answer 0, with the
// position untouched.
std::uint32_t SystemFile::getSize()
{
    std::uint32_t position = platform::setFilePointer(handle, 0, platform::FILE_CURRENT);
    if (position == platform::INVALID_SET_FILE_POINTER)
        return 0;
    std::uint32_t size = platform::setFilePointer(handle, 0, platform::FILE_END);
    if (size == platform::INVALID_SET_FILE_POINTER)
        return 0;
    // Uses moveTo because the old position may exceed what one signed offset can express.
    moveTo(position);
    return size;
}

std::uint32_t SystemFile::setSize(std::uint32_t size)
{
    if (!writable)
        return 0;
    std::uint32_t position = platform::setFilePointer(handle, 0, platform::FILE_CURRENT);
    if (position == platform::INVALID_SET_FILE_POINTER)
        return 0;
    // The file is cut or extended at the current position, so the move must come first; if it
    // fails, the size is left alone.
    bool sized = moveTo(size) && platform::setEndOfFile(handle);
    // Restored whether or not resizing worked. After shrinking, it may lie beyond the new end:
    // position 100 stays 100 in a file cut to 40 bytes.
    moveTo(position);
    return sized ? size : 0;
}

// Moves in up to two steps. For 3000000000 the first goes to 2147483647 from the beginning and the
// second 852516353 further from there; smaller positions need just the first. Each step is checked
// against the place it should reach.
bool SystemFile::moveTo(std::uint32_t position)
{
    std::uint32_t first = position < longestMove ? position : longestMove;
    if (platform::setFilePointer(handle, static_cast<std::int32_t>(first), platform::FILE_BEGIN) != first)
        return false;
    if (first == position)
        return true;
    std::int32_t rest = static_cast<std::int32_t>(position - first);
    return platform::setFilePointer(handle, rest, platform::FILE_CURRENT) == position;
}

system::Timestamp SystemFile::getTime(TimeKind kind) const
{
    // Starts at 0, and only the requested time gets an output pointer; the null ones mark the
    // times not wanted.
    std::uint64_t fileTime = 0;
    switch (kind) {
    case TimeKind::creation:
        platform::getFileTime(handle, &fileTime, nullptr, nullptr);
        break;
    case TimeKind::access:
        platform::getFileTime(handle, nullptr, &fileTime, nullptr);
        break;
    case TimeKind::write:
        platform::getFileTime(handle, nullptr, nullptr, &fileTime);
        break;
    }
    return system::Timestamp(fileTime);
}

system::Timestamp SystemFile::getCreationTime() const
{
    return getTime(TimeKind::creation);
}

system::Timestamp SystemFile::getModificationTime() const
{
    return getTime(TimeKind::write);
}

system::Timestamp SystemFile::getAccessTime() const
{
    return getTime(TimeKind::access);
}

} // namespace tessera::io
