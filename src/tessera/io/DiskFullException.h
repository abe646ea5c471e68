/*
 * Declares the IOException kind that throwSystemError raises for code 112.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(DiskFullException, IOException)

} // namespace tessera::io
