#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>

namespace tessera {

// A polymorphic value record of a property list. The system only creates and destroys empty lists.
class Property {
public:
    virtual ~Property() = default;
};

class PropertyList : public Object {
    TESSERA_CLASS(Object, "PropertyList")

public:
    Array<Property>& getProperties() { return properties; }
    std::uint32_t getCount() const { return properties.getCount(); }

private:
    Array<Property> properties;
};

} // namespace tessera
