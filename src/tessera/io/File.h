#pragma once

#include <tessera/io/FileInputStream.h>
#include <tessera/io/FileOutputStream.h>
#include <tessera/io/StreamFactory.h>
#include <tessera/system/Timestamp.h>

#include <cstdint>

namespace tessera::io {

// Seek modes: the origin an offset counts from.
constexpr std::uint32_t SEEK_BEGIN = 1;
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
    static constexpr std::uint32_t SEEK_CURRENT = io::SEEK_CURRENT;
    static constexpr std::uint32_t SEEK_FROM_END = io::SEEK_FROM_END;

    File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    FileInputStream* getInputStream() override;
    FileOutputStream* getOutputStream() override;

    virtual std::uint32_t write(const void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t read(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t seek(std::int32_t offset, std::uint32_t mode) = 0;
    virtual std::uint32_t getPosition() = 0;
    virtual bool rewind() = 0;
    virtual bool flush() = 0;
    virtual std::uint32_t getSize() = 0;
    virtual std::uint32_t setSize(std::uint32_t size) = 0;
    virtual bool isWritable() const = 0;
    virtual bool isReadable() const = 0;
    virtual system::Timestamp getCreationTime() const = 0;
    virtual system::Timestamp getModificationTime() const = 0;
    virtual system::Timestamp getAccessTime() const = 0;

private:
    FileInputStream inputStream;
    FileOutputStream outputStream;
};

} // namespace tessera::io
