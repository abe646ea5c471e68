#pragma once

#include <tessera/freetype/FreetypeException.h>

namespace tessera::freetype {

// The font factory has no readable font at all to offer for a request; the message names the folder
// scanned and the family and style asked for.
TESSERA_EXCEPTION(NoMatchException, FreetypeException)

} // namespace tessera::freetype
