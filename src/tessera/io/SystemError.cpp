/*
 * Turns a system error code into a C++ exception. A table pairs each known code with a message and
 * a function that throws the matching class; throwSystemError searches it, and throwLastError
 * feeds it the code the system recorded last.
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

namespace tessera::io {

namespace {

// Each instance throws one exception class, yet all share one signature, so a plain function
// pointer in the table can select the class.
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

// The search takes the first row that matches, so a code should appear once. The order of the rows
// has no other effect.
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

} // namespace

void throwSystemError(std::uint32_t code)
{
    for (const ErrorEntry& entry : errorTable) {
        // raise does not return, so a match ends the loop here: 112 leaves as a DiskFullException
        // with its row's message, while 5 has no row and reaches the plain IOException below.
        if (entry.code == code)
            entry.raise(entry.message);
    }
    throw IOException();
}

void throwLastError()
{
    throwSystemError(platform::getLastError());
}

} // namespace tessera::io
