#pragma once

#include <tessera/io/InputStream.h>

namespace tessera::io {

class File;

// Reads from a File. It holds a reference to the file unless it is the file's own embedded stream, so that
// a file and its streams do not keep each other alive.
class FileInputStream : public InputStream {
    TESSERA_CLASS(InputStream, "FileInputStream")

public:
    // A stream reading file, without holding a reference to it.
    explicit FileInputStream(File* file);
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;
    ~FileInputStream() override;

    std::uint32_t read(void* buffer, std::uint32_t n) override;
    // Seek failures of the file pass on as its IOException.
    std::uint32_t skip(std::uint32_t n) override;
    std::uint32_t available() override;
    bool close() override;

    // The file read.
    File* getFile() const { return file; }

private:
    void forgetFile();

    File* file;
    bool counted;
};

} // namespace tessera::io
