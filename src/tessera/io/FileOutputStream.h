#pragma once

#include <tessera/io/OutputStream.h>

namespace tessera::io {

class File;

// Writes to a File; holds a reference to it unless it is the file's own embedded stream.
class FileOutputStream : public OutputStream {
    TESSERA_CLASS(OutputStream, "FileOutputStream")

public:
    // A stream writing file, without holding a reference to it.
    explicit FileOutputStream(File* file);
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;
    ~FileOutputStream() override;

    std::uint32_t write(const void* buffer, std::uint32_t n) override;
    bool flush() override;
    bool close() override;

    // The file written.
    File* getFile() const { return file; }

private:
    void forgetFile();

    File* file;
    bool counted;
};

} // namespace tessera::io
