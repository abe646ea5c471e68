/*
 * Copies font requests field by field and builds their name from family and style.
 */
#include <tessera/freetype/Descriptor.h>

namespace tessera::freetype {

Descriptor::Descriptor(const String& family, float width, float height) : family(family), width(width), height(height)
{
}

// The Object base is default-constructed instead of copied, so other supplies just the six
// descriptor fields; assignment likewise leaves the base alone.
Descriptor::Descriptor(const Descriptor& other)
    : Object(), family(other.family), style(other.style), width(other.width), height(other.height),
      encoding(other.encoding), reserved(other.reserved)
{
}

Descriptor& Descriptor::operator=(const Descriptor& other)
{
    family = other.family;
    style = other.style;
    width = other.width;
    height = other.height;
    encoding = other.encoding;
    reserved = other.reserved;
    return *this;
}

String Descriptor::getName() const
{
    return family + " " + style;
}

} // namespace tessera::freetype
