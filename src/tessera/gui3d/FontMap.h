#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::gui3d {

// The drawing data an interface keeps for one font in one render context (its texture, its glyph quads).
// Concrete kinds belong to whatever draws text; the font cache only holds and releases them.
class FontMap : public Object {
    TESSERA_CLASS(Object, "FontMap")
};

} // namespace tessera::gui3d
