/*
 * Passes writes and flushes on to a File. Closing a counted stream drops the file, after which
 * writes answer 0; closing the file's embedded stream changes nothing.
 */
#include <tessera/io/FileOutputStream.h>

#include <tessera/io/File.h>

namespace tessera::io {

FileOutputStream::FileOutputStream(File* file) : file(file), counted(file && file->getOutputStream() != this)
{
    if (counted)
        file->retain();
}

FileOutputStream::~FileOutputStream()
{
    forgetFile();
}

void FileOutputStream::forgetFile()
{
    if (file && counted) {
        File* released = file;
        // Cleared before the release, so a second close or the destructor cannot release the file
        // twice.
        file = nullptr;
        released->release();
    }
}

std::uint32_t FileOutputStream::write(const void* buffer, std::uint32_t n)
{
    return file ? file->write(buffer, n) : 0;
}

bool FileOutputStream::flush()
{
    return file && file->flush();
}

bool FileOutputStream::close()
{
    forgetFile();
    return true;
}

} // namespace tessera::io
