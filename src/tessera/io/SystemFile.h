#pragma once

#include <tessera/io/File.h>

namespace tessera::platform {
struct FileRecord;
}

namespace tessera::io {

// A File over an operating-system file handle. It is opened exclusively unless SHARE_READ is asked for:
// while an exclusive file is open, opening the same file again fails with the sharing-violation
// IOException. System failures of open, seek, rewind and close are thrown as the IOException family
// (SystemError.h); those without a message of their own name the reason, the operation and the file, such
// as "access denied opening data/pellicle.jpg". getPosition and getSize answer 0 where the system cannot
// tell (a pipe or device, a size beyond 32 bits).
class SystemFile : public File {
    TESSERA_CLASS(File, "SystemFile")

public:
    // Open mode: for reading.
    static constexpr std::uint32_t READ = 0x1;
    // Open mode: for writing (with READ: both).
    static constexpr std::uint32_t WRITE = 0x2;
    // Refuses anything but a regular file (a pipe, socket or device, whose reads may block for good) with
    // the FileOpenException of ERROR_OPEN_FAILED before anything is read.
    static constexpr std::uint32_t REGULAR = 0x4;
    // Open mode, with READ alone: read sharing. Other SHARE_READ opens may read the file at the same time;
    // an exclusive open of it fails with the sharing violation while this one is open, and this one fails
    // while this process holds the file exclusively. On Windows an exclusive open in any process, or any
    // program's open that does not share reading, refuses it too. On POSIX, where any process that may read
    // a file may also lock it, nothing another process holds refuses it: it takes a shared lock when it can,
    // so that exclusive opens elsewhere fail while it reads, and opens without one when it cannot. With
    // WRITE it is refused with an IOException.
    static constexpr std::uint32_t SHARE_READ = 0x8;

    // Opens an existing file (nothing is created); a new file with count 1, owned by the caller.
    static SystemFile* open(const String& name, std::uint32_t mode);

    // Closing never throws from here; call close() first to learn whether the system closed it cleanly.
    ~SystemFile() override;

    // Closes the handle and throws the mapped IOException when the system reports a failure (data written
    // may then be lost). The file is closed afterwards either way; a second call does nothing.
    bool close();

    // Writes count bytes; 0 when the file is not writable.
    std::uint32_t write(const void* buffer, std::uint32_t count) override;
    // Reads up to count bytes; 0 at the end or when not readable.
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    // Moves the position; throws the IOException family on failure.
    std::uint32_t seek(std::int32_t offset, std::uint32_t mode) override;
    // The position; throws the IOException family on failure.
    std::uint32_t getPosition() override;
    // Back to the start; throws the IOException family on failure.
    bool rewind() override;
    // Writes through to the system.
    bool flush() override;
    // The size; throws the IOException family on failure.
    std::uint32_t getSize() override;
    // The new size, or 0 when the file is not writable or the system refused the size.
    std::uint32_t setSize(std::uint32_t size) override;
    // Whether the file was opened with WRITE.
    bool isWritable() const override { return writable; }
    // Whether the file was opened with READ.
    bool isReadable() const override { return readable; }
    // When the file was created.
    system::Timestamp getCreationTime() const override;
    // When the file was last written.
    system::Timestamp getModificationTime() const override;
    // When the file was last used.
    system::Timestamp getAccessTime() const override;

private:
    using Handle = platform::FileRecord*;
    SystemFile(Handle handle, const String& name, bool readable, bool writable);

    // Positions up to 0xFFFFFFFE are reachable although a single move from the beginning is signed.
    bool moveTo(std::uint32_t position);
    enum class TimeKind { creation, access, write };
    system::Timestamp getTime(TimeKind kind) const;

    Handle handle;
    bool writable;
    bool readable;
    // The name it was opened by, for the messages of its failures.
    String name;
};

} // namespace tessera::io
