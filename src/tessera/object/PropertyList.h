#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>

namespace tessera {

// A polymorphic value record of a property list. The system only creates and destroys empty lists.
class Property {
public:
    virtual ~Property() = default;
};

// A list of property records, handed out by a translator's createPropertyList; the system only creates
// and destroys empty ones.
class PropertyList : public Object {
    TESSERA_CLASS(Object, "PropertyList")

public:
    // The properties.
    Array<Property>& getProperties() { return properties; }
    // Properties held.
    std::uint32_t getCount() const { return properties.getCount(); }

private:
    Array<Property> properties;
};

} // namespace tessera
