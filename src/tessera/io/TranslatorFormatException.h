#pragma once

#include <tessera/io/TranslatorException.h>

namespace tessera::io {

// The bytes given to a translator are not a file it can read: bad signature, missing header fields, an
// unknown layout, sizes the data cannot hold, or data that ends too early.
TESSERA_EXCEPTION(TranslatorFormatException, TranslatorException)

} // namespace tessera::io
