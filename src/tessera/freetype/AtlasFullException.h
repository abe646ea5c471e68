#pragma once

#include <tessera/freetype/FreetypeException.h>

namespace tessera::freetype {

// A glyph asked for by code point has no room: it is larger than a glyph page (or than the glyphs the
// atlas bound lets a font have), or every page the font may have is full. The message names the font, the
// glyph and the code point.
TESSERA_EXCEPTION(AtlasFullException, FreetypeException)

} // namespace tessera::freetype
