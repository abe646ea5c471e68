/*
 * Declares the IOException kind that throwSystemError raises for code 80.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileExistsException, IOException)

} // namespace tessera::io
