#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::freetype {

// What a font request asks for, and after building what the font is: family and style names, the
// pixel size and the platform-specific encoding id of the wanted character map: the first map of the face
// with that id is used (after building: the id used, or 0 when the face has no such map).
class Descriptor : public Object {
    TESSERA_CLASS(Object, "Descriptor")

public:
    Descriptor() = default;
    // A request for family at width x height pixels, style "regular".
    Descriptor(const String& family, float width, float height);
    // A copy of every field.
    Descriptor(const Descriptor& other);
    // Copies every field.
    Descriptor& operator=(const Descriptor& other);

    // Family, one blank, style.
    String getName() const override;

    // Family name, compared without letter case.
    String family;
    // Style name, compared without letter case. The default "regular" picks the family's upright regular
    // face whatever the family calls it ("Book", "Roman"): see FontFactory::createFont.
    String style = "regular";
    // Pixel width.
    float width = 16.0f;
    // Pixel height.
    float height = 16.0f;
    // Platform-specific encoding id of the character map to use.
    std::int32_t encoding = 0;
    // Carried along with the descriptor, never interpreted.
    std::int32_t reserved = 0;
};

} // namespace tessera::freetype
