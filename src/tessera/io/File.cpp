#include <tessera/io/File.h>

namespace tessera::io {

// The streams ask getInputStream()/getOutputStream() whether they are this file's own; during this
// constructor those calls reach File's versions, which answer the members being built.
File::File() : inputStream(this), outputStream(this)
{
}

File::~File()
{
    inputStream.close();
    outputStream.close();
}

FileInputStream* File::getInputStream()
{
    return &inputStream;
}

FileOutputStream* File::getOutputStream()
{
    return &outputStream;
}

} // namespace tessera::io
