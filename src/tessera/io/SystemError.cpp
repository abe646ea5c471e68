/*
 * Turns system error codes into thrown exceptions by looking them up in two constant tables. The
 * functions taking no code read the last error and pass it to their counterparts that do. A code
 * with a row in the first table leaves by the exception thrown from inside the lookup, so the
 * statements after that lookup run just for codes without a row. Those end in a plain IOException,
 * whose text is built from the second table when a file name is given.
 */
#include <tessera/io/SystemError.h>

#include <tessera/io/DiskFullException.h>
#include <tessera/io/FileExistsException.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/FileOpenException.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/FileSeekException.h>
#include <tessera/io/FileWriteException.h>
#include <tessera/io/IOException.h>

#include <platform/LastError.h>

#include <cstdio>

namespace tessera::io {

namespace {

// Each instantiation has the same signature whatever E is, so a table row can choose an exception
// class through an ordinary function pointer. E is the static type of the thrown object, which
// lets handlers catch it by that class.
template <typename E>
[[noreturn]] void raise(const char* message)
{
    throw E(message);
}

struct ErrorEntry {
    std::uint32_t code;
    void (*raise)(const char* message);
    const char* message;
};

// Searched from the top, so a code should have a single row: code 112, for example, throws
// DiskFullException with the disk space message. These texts are passed on unchanged, without the
// operation or file name.
const ErrorEntry errorTable[] = {
    {2, raise<FileNotFoundException>, "The system cannot find the file specified."},
    {4, raise<FileOpenException>, "The system cannot open the file."},
    {19, raise<FileWriteException>, "The media is write protected."},
    {25, raise<IOException>, "The drive cannot locate a specific area or track on the disk."},
    {29, raise<FileWriteException>, "The system cannot write to the specified device."},
    {30, raise<FileReadException>, "The system cannot read from the specified device."},
    {32, raise<IOException>, "The process cannot access the file because it is being used by another process."},
    {34, raise<IOException>, "The wrong diskette is in the drive."},
    {80, raise<FileExistsException>, "The file exists."},
    {110, raise<FileOpenException>, "The system cannot open the device or file specified."},
    {112, raise<DiskFullException>, "There is not enough space on the disk."},
    {132, raise<FileSeekException>, "The file pointer cannot be set on the specified device or file."},
    {1005, raise<IOException>, "The volume does not contain a recognized file system."},
    {1006, raise<IOException>,
     "The volume for a file has been externally altered so that the opened file is no longer valid."},
    {1785, raise<IOException>, "The disk media is not recognized. It may not be formatted."},
};

struct ReasonEntry {
    std::uint32_t code;
    const char* reason;
};

// What the codes without a table row mean, for the messages that name a file.
const ReasonEntry reasonTable[] = {
    {platform::ERROR_PATH_NOT_FOUND, "path not found"},
    {platform::ERROR_ACCESS_DENIED, "access denied"},
    {platform::ERROR_INVALID_HANDLE, "file not open"},
    {platform::ERROR_NOT_ENOUGH_MEMORY, "out of memory"},
    {platform::ERROR_NOT_READY, "device not ready"},
    {platform::ERROR_NOT_SUPPORTED, "not supported"},
    {platform::ERROR_INVALID_PARAMETER, "invalid parameter"},
    {platform::ERROR_NEGATIVE_SEEK, "position before the start"},
    {platform::ERROR_BUSY, "resource busy"},
    {platform::ERROR_FILENAME_EXCED_RANGE, "name too long"},
    {platform::ERROR_FILE_TOO_LARGE, "file too large"},
    {platform::ERROR_CANT_RESOLVE_FILENAME, "too many symbolic links"},
};

// Returns normally only when the code has no row, since a matching entry throws out of the loop.
// Callers must therefore follow it with a throw of their own.
void raiseRow(std::uint32_t code)
{
    for (const ErrorEntry& entry : errorTable) {
        if (entry.code == code)
            entry.raise(entry.message);
    }
}

String reasonOf(std::uint32_t code)
{
    for (const ReasonEntry& entry : reasonTable) {
        if (entry.code == code)
            return entry.reason;
    }
    // The longest text, "system error (errno 4294967295)", takes 31 characters and the terminator,
    // so 40 bytes hold any 32-bit number.
    char text[40];
    // The flag bit marks a code that carries a raw errno; it is masked off so that the message
    // shows the errno itself.
    if (code & platform::ERROR_UNMAPPED_ERRNO)
        std::snprintf(text, sizeof text, "system error (errno %u)", code & ~platform::ERROR_UNMAPPED_ERRNO);
    else
        std::snprintf(text, sizeof text, "system error %u", code);
    return text;
}

} // namespace

void throwSystemError(std::uint32_t code)
{
    raiseRow(code);
    throw IOException();
}

void throwLastError()
{
    throwSystemError(platform::getLastError());
}

void throwSystemError(std::uint32_t code, const char* operation, const String& fileName)
{
    raiseRow(code);
    throw IOException(reasonOf(code) + " " + operation + " " + fileName);
}

void throwLastError(const char* operation, const String& fileName)
{
    // The name is passed by reference and the message is built later, so no string work comes
    // between the failed call and reading its code.
    throwSystemError(platform::getLastError(), operation, fileName);
}

} // namespace tessera::io
