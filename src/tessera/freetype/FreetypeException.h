#pragma once

#include <tessera/object/Exception.h>

namespace tessera::freetype {

// FreeType could not open a chosen font file as a face.
TESSERA_EXCEPTION(FreetypeException, ::tessera::Exception)

} // namespace tessera::freetype
