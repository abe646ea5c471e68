/*
 * Each reference that set takes on a FontMap is given back by a later set for the same font or by
 * the destructor.
 */
#include <tessera/gui3d/FontCache.h>
#include <tessera/gui3d/FontMap.h>

namespace tessera::gui3d {

FontCache::~FontCache()
{
    for (auto& node : map)
        node.value->release();
    map.clear();
}

void FontCache::set(freetype::Font* font, FontMap* fontMap)
{
    // Retained before the old data is released, so storing the same FontMap again cannot drop its
    // last reference.
    fontMap->retain();
    FontMap** stored = map.lookup(font);
    if (stored) {
        FontMap* previous = *stored;
        *stored = fontMap;
        previous->release();
        return;
    }
    map.set(font, fontMap);
}

FontMap* FontCache::find(freetype::Font* font) const
{
    FontMap* const* stored = map.lookup(font);
    return stored ? *stored : nullptr;
}

} // namespace tessera::gui3d
