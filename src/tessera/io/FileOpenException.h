/*
 * Declares the IOException kind that throwSystemError raises for codes 4 and 110.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileOpenException, IOException)

} // namespace tessera::io
