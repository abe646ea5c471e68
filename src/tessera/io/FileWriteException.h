/*
 * Declares the IOException kind that throwSystemError raises for codes 19 and 29.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileWriteException, IOException)

} // namespace tessera::io
