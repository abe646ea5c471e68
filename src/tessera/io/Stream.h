#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::io {

// Root of the byte streams.
class Stream : public Object {
    TESSERA_CLASS(Object, "Stream")
};

} // namespace tessera::io
