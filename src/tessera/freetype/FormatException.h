#pragma once

#include <tessera/freetype/FreetypeException.h>

namespace tessera::freetype {

// Building a font from a chosen file gave no font.
TESSERA_EXCEPTION(FormatException, FreetypeException)

} // namespace tessera::freetype
