#pragma once

#include <tessera/io/FileInputStream.h>
#include <tessera/io/FileOutputStream.h>
#include <tessera/io/StreamFactory.h>
#include <tessera/system/Timestamp.h>

#include <cstdint>

namespace tessera::io {

// Seek modes: the origin an offset counts from.
constexpr std::uint32_t SEEK_BEGIN = 1;
// Offsets count from the current position.
constexpr std::uint32_t SEEK_CURRENT = 2;
// NOTE: the C library's SEEK_END macro would swallow that name, so the end mode is spelt SEEK_FROM_END.
constexpr std::uint32_t SEEK_FROM_END = 3;

// A file with 32-bit offsets, positions and sizes. Each file embeds one input and one output stream that
// read and write it without holding a reference. A file and its streams are used by one thread at a time.
class File : public StreamFactory {
    TESSERA_CLASS(StreamFactory, "File")

public:
    // The seek modes, also reachable through the class.
    static constexpr std::uint32_t SEEK_BEGIN = io::SEEK_BEGIN;
    // Offsets count from the current position.
    static constexpr std::uint32_t SEEK_CURRENT = io::SEEK_CURRENT;
    // Offsets count from the end of the file.
    static constexpr std::uint32_t SEEK_FROM_END = io::SEEK_FROM_END;

    // A file with its two streams; count 1.
    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    // The file's input stream (embedded: not counted, do not release).
    FileInputStream* getInputStream() override;
    // The file's output stream (embedded: not counted, do not release).
    FileOutputStream* getOutputStream() override;

    // Writes count bytes at the position; answers how many were written.
    virtual std::uint32_t write(const void* buffer, std::uint32_t count) = 0;
    // Reads up to count bytes at the position; answers how many were read.
    virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
    // Moves the position by offset from the origin of mode (SEEK_ constants); answers the new position.
    virtual std::uint32_t seek(std::int32_t offset, std::uint32_t mode) = 0;
    // The position, in bytes from the start.
    virtual std::uint32_t getPosition() = 0;
    // Moves the position to the start.
    virtual bool rewind() = 0;
    // Writes buffered bytes through to the system.
    virtual bool flush() = 0;
    // The size in bytes.
    virtual std::uint32_t getSize() = 0;
    // Cuts or extends the file to size bytes.
    virtual std::uint32_t setSize(std::uint32_t size) = 0;
    // Whether the file was opened for writing.
    virtual bool isWritable() const = 0;
    // Whether the file was opened for reading.
    virtual bool isReadable() const = 0;
    // When the file was created.
    virtual system::Timestamp getCreationTime() const = 0;
    // When the file was last written.
    virtual system::Timestamp getModificationTime() const = 0;
    // When the file was last read or written.
    virtual system::Timestamp getAccessTime() const = 0;

private:
    FileInputStream inputStream;
    FileOutputStream outputStream;
};

} // namespace tessera::io
