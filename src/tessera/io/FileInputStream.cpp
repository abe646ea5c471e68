#include <tessera/io/FileInputStream.h>

#include <tessera/io/File.h>

#include <cstdint>
#include <limits>

namespace tessera::io {

FileInputStream::FileInputStream(File* file) : file(file), counted(file && file->getInputStream() != this)
{
    if (counted)
        file->retain();
}

FileInputStream::~FileInputStream()
{
    forgetFile();
}

void FileInputStream::forgetFile()
{
    if (file && counted) {
        File* released = file;
        file = nullptr;
        released->release();
    }
}

std::uint32_t FileInputStream::read(void* buffer, std::uint32_t n)
{
    return file ? file->read(buffer, n) : 0;
}

std::uint32_t FileInputStream::skip(std::uint32_t n)
{
    if (!file)
        return 0;
    std::uint32_t start = file->getPosition();
    // The seek offset is signed: a long skip goes in steps that stay positive.
    constexpr std::uint32_t longestStep = std::numeric_limits<std::int32_t>::max();
    for (std::uint32_t left = n; left > 0;) {
        std::uint32_t step = left < longestStep ? left : longestStep;
        file->seek(static_cast<std::int32_t>(step), SEEK_CURRENT);
        left -= step;
    }
    return file->getPosition() - start;
}

std::uint32_t FileInputStream::available()
{
    if (!file)
        return 0;
    std::uint32_t size = file->getSize();
    std::uint32_t position = file->getPosition();
    // A position beyond the end (seeking there is allowed) leaves nothing to read.
    return position < size ? size - position : 0;
}

bool FileInputStream::close()
{
    forgetFile();
    return true;
}

} // namespace tessera::io
