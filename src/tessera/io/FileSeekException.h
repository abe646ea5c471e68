/*
 * Declares the IOException kind for code 132, also the base of IllegalPositionModeException.
 */
#pragma once

#include <tessera/io/IOException.h>

namespace tessera::io {

TESSERA_EXCEPTION(FileSeekException, IOException)

} // namespace tessera::io
