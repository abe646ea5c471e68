#pragma once

#include <tessera/object/Exception.h>

namespace tessera::io {

// Root of the input and output failures; SystemError.h maps the system's error codes onto the family.
TESSERA_EXCEPTION(IOException, Exception)

} // namespace tessera::io
