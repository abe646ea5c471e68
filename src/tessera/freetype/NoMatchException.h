#pragma once

#include <tessera/freetype/FreetypeException.h>

namespace tessera::freetype {

// The font factory has no readable font at all to offer for a request.
TESSERA_EXCEPTION(NoMatchException, FreetypeException)

} // namespace tessera::freetype
