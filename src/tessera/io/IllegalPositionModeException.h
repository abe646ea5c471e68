#pragma once

#include <tessera/io/FileSeekException.h>

namespace tessera::io {

// A seek mode other than SEEK_BEGIN, SEEK_CURRENT and SEEK_FROM_END.
TESSERA_EXCEPTION(IllegalPositionModeException, FileSeekException)

} // namespace tessera::io
