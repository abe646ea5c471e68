/*
 * Declares the IOException kind that throwSystemError raises for code 30.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileReadException, IOException)

} // namespace tessera::io
