#pragma once

#include <tessera/io/InputStream.h>
#include <tessera/io/OutputStream.h>

namespace tessera::io {

// Something that hands out an input and an output stream over itself.
class StreamFactory : public Object {
    TESSERA_CLASS(Object, "StreamFactory")

public:
    // A stream that reads the factory's bytes (not counted).
    virtual InputStream* getInputStream() = 0;
    // A stream that writes them (not counted).
    virtual OutputStream* getOutputStream() = 0;
};

} // namespace tessera::io
