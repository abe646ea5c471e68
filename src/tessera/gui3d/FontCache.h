#pragma once

#include <tessera/container/Map.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::freetype {
class Font;
}

namespace tessera::gui3d {

class FontMap;

// Pairs fonts with their drawing data in one render context. Fonts are keys only (not counted); the cache
// holds one reference to each FontMap and releases them, in ascending key order, when it is destroyed.
// Used only on the thread of its interface root.
class FontCache : public Object {
    TESSERA_CLASS(Object, "FontCache")

public:
    FontCache() = default;
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    ~FontCache() override;

    // Stores the font's drawing data, retaining it; data stored earlier for the font is released.
    void set(freetype::Font* font, FontMap* fontMap);
    // The font's drawing data (no new reference), or null.
    FontMap* find(freetype::Font* font) const;
    // Fonts held.
    std::int32_t getCount() const { return map.getCount(); }

private:
    Map<freetype::Font*, FontMap*> map;
};

} // namespace tessera::gui3d
