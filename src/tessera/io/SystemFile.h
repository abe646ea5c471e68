#pragma once

#include <tessera/io/File.h>

namespace tessera::platform {
struct FileRecord;
}

namespace tessera::io {

// A File over an operating-system file handle, opened with exclusive access: while it is open, opening
// the same file again fails with the sharing-violation IOException. System failures of open, seek, rewind
// and close are thrown as the IOException family (SystemError.h); getPosition and getSize answer 0 where
// the system cannot tell (a pipe or device, a size beyond 32 bits).
class SystemFile : public File {
    TESSERA_CLASS(File, "SystemFile")

public:
    static constexpr std::uint32_t READ = 0x1;
    static constexpr std::uint32_t WRITE = 0x2;
    // Refuses anything but a regular file (a pipe, socket or device, whose reads may block for good) with
    // the FileOpenException of ERROR_OPEN_FAILED before anything is read.
    static constexpr std::uint32_t REGULAR = 0x4;

    // Opens an existing file (nothing is created); a new file with count 1, owned by the caller.
    static SystemFile* open(const String& name, std::uint32_t mode);

    // Closing never throws from here; call close() first to learn whether the system closed it cleanly.
    ~SystemFile() override;

    // Closes the handle and throws the mapped IOException when the system reports a failure (data written
    // may then be lost). The file is closed afterwards either way; a second call does nothing.
    bool close();

    std::uint32_t write(const void* buffer, std::uint32_t count) override;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    std::uint32_t seek(std::int32_t offset, std::uint32_t mode) override;
    std::uint32_t getPosition() override;
    bool rewind() override;
    bool flush() override;
    std::uint32_t getSize() override;
    // The new size, or 0 when the file is not writable or the system refused the size.
    std::uint32_t setSize(std::uint32_t size) override;
    bool isWritable() const override { return writable; }
    bool isReadable() const override { return readable; }
    system::Timestamp getCreationTime() const override;
    system::Timestamp getModificationTime() const override;
    system::Timestamp getAccessTime() const override;

private:
    using Handle = platform::FileRecord*;
    SystemFile(Handle handle, bool readable, bool writable);

    // Positions up to 0xFFFFFFFE are reachable although a single move from the beginning is signed.
    bool moveTo(std::uint32_t position);
    enum class TimeKind { creation, access, write };
    system::Timestamp getTime(TimeKind kind) const;

    Handle handle;
    bool writable;
    bool readable;
};

} // namespace tessera::io
