/*
 * Declares the IOException kind that throwSystemError raises for code 2.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileNotFoundException, IOException)

} // namespace tessera::io
