#pragma once

#include <tessera/io/InputStream.h>
#include <tessera/io/OutputStream.h>

namespace tessera::io {

// Something that hands out an input and an output stream over itself.
class StreamFactory : public Object {
    TESSERA_CLASS(Object, "StreamFactory")

public:
    virtual InputStream* getInputStream() = 0;
    virtual OutputStream* getOutputStream() = 0;
};

} // namespace tessera::io
