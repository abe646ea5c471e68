/*
 * Serves reads and seeks from a caller's byte buffer through one shared position, which both move
 * and rewind sets back to 0. Writing and resizing answer 0 and change nothing.
 */
#pragma once

#include <tessera/io/File.h>
#include <tessera/io/FileSeekException.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tessera::fuzz {

// The fuzzer's input as a read-only file; it never copies the bytes. Seeking follows SystemFile: a
// position before the start throws, one past the end is allowed and reads nothing.
class MemoryFile : public io::File {
public:
    // The cap keeps the size, and so a seek to the end, below 0xFFFFFFFF, the first position that
    // seek refuses.
    MemoryFile(const std::uint8_t* data, std::size_t size) : data(data), size(std::min<std::size_t>(size, 0xFFFFFFFE))
    {
    }

    std::uint32_t write(const void*, std::uint32_t) override { return 0; }
    std::uint32_t read(void* buffer, std::uint32_t count) override
    {
        // A seek may have left position beyond size, where the unsigned subtraction would wrap:
        // with size 10 and position 15, left is 0.
        const std::size_t left = position < size ? size - position : 0;
        const std::size_t n = std::min<std::size_t>(count, left);
        // An empty input may come with a null pointer, which memcpy must not get even for 0 bytes.
        if (n)
            std::memcpy(buffer, data + position, n);
        position += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t seek(std::int32_t offset, std::uint32_t mode) override
    {
        std::int64_t origin = mode == io::SEEK_BEGIN     ? 0
                              : mode == io::SEEK_CURRENT ? std::int64_t(position)
                                                         : std::int64_t(size);
        // The 64-bit sum cannot overflow, so the range check sees the true target: with size 10,
        // -3 from the end gives 7, while -11 gives -1 and throws with position unchanged.
        std::int64_t target = origin + offset;
        if (mode < io::SEEK_BEGIN || mode > io::SEEK_FROM_END || target < 0 || target >= 0xFFFFFFFF)
            throw io::FileSeekException();
        position = static_cast<std::size_t>(target);
        return static_cast<std::uint32_t>(target);
    }
    std::uint32_t getPosition() override { return static_cast<std::uint32_t>(position); }
    bool rewind() override
    {
        position = 0;
        return true;
    }
    bool flush() override { return true; }
    std::uint32_t getSize() override { return static_cast<std::uint32_t>(size); }
    std::uint32_t setSize(std::uint32_t) override { return 0; }
    bool isWritable() const override { return false; }
    bool isReadable() const override { return true; }
    system::Timestamp getCreationTime() const override { return system::Timestamp(); }
    system::Timestamp getModificationTime() const override { return system::Timestamp(); }
    system::Timestamp getAccessTime() const override { return system::Timestamp(); }

private:
    // Borrowed, so the buffer must outlive this object.
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

} // namespace tessera::fuzz
