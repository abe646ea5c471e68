#pragma once

#include <cstdint>

// Files opened by name, exclusively or shared for reading. An exclusive open (share mode 0) keeps every other
// open of the file out, in this process or another that uses this layer: they fail with
// ERROR_SHARING_VIOLATION. Shared-read opens (FILE_SHARE_READ, reading only) admit each other and keep
// exclusive opens out, as the Windows share modes do; how far that reaches across processes differs, see
// openFile. Failures set the calling thread's last error (LastError.h). A handle is used by one thread at a
// time.
namespace tessera::platform {

struct FileRecord;
using FileHandle = FileRecord*;

constexpr std::uint32_t GENERIC_READ = 0x80000000;
constexpr std::uint32_t GENERIC_WRITE = 0x40000000;

// Share mode: other opens may read the file while this handle is open.
constexpr std::uint32_t FILE_SHARE_READ = 0x1;

constexpr std::uint32_t FILE_BEGIN = 0;
constexpr std::uint32_t FILE_CURRENT = 1;
constexpr std::uint32_t FILE_END = 2;

constexpr std::uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

// Opens an existing file for the access bits given; null on failure. Nothing is ever created.
//
// shareMode 0 opens exclusively. FILE_SHARE_READ opens for reading alongside other shared-read opens; it
// is for opens that only read, and with GENERIC_WRITE fails with ERROR_INVALID_PARAMETER. A shared-read
// open fails with ERROR_SHARING_VIOLATION while this process holds the file exclusively. Across processes:
// - Windows applies its share modes: an exclusive open anywhere keeps a shared-read open out, and so does
//   any other program's open that does not share reading.
// - POSIX locks are advisory and any process that may read a file may lock it, so a shared-read open takes
//   a shared flock() when it can get one and opens all the same when it cannot: nothing another process
//   holds refuses it. Its lock, while held, makes exclusive opens elsewhere fail, as on Windows. Exclusive
//   opens take flock(LOCK_EX) and fail while any other process holds a lock on the file.
FileHandle openFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode = 0);

// Whether the handle is an ordinary file on a file system, as opposed to a pipe, socket, terminal or other
// device, whose reads may block or never end.
bool isRegularFile(FileHandle handle);

// Closes the handle in every case; false when the system reported an error on closing (data may be lost).
bool closeFile(FileHandle handle);

// Transfer up to count bytes; *transferred receives the number moved even on failure. Reading at the end of
// the file succeeds with 0 bytes.
bool readFile(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* transferred);
bool writeFile(FileHandle handle, const void* buffer, std::uint32_t count, std::uint32_t* transferred);

// Moves the file pointer by a signed 32-bit distance and answers the new position. Positions are 32-bit:
// a position that would be negative (ERROR_NEGATIVE_SEEK) or would not fit below INVALID_SET_FILE_POINTER
// (from EOVERFLOW) fails, answers INVALID_SET_FILE_POINTER and leaves the pointer where it was.
std::uint32_t setFilePointer(FileHandle handle, std::int32_t distance, std::uint32_t moveMethod);

// Writes the file's data through to the device.
bool flushFileBuffers(FileHandle handle);

// Cuts or extends the file to the current position.
bool setEndOfFile(FileHandle handle);

// The three times as 100-nanosecond ticks since 1 January 1601 UTC; any pointer may be null. The creation
// time is the file system's birth time where it keeps one, else the older of the change and write times.
bool getFileTime(FileHandle handle, std::uint64_t* creation, std::uint64_t* lastAccess, std::uint64_t* lastWrite);

} // namespace tessera::platform
