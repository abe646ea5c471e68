#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

// Base of everything that is drawn or changes how things are drawn: a counted object with a name.
class Resource : public Object {
    TESSERA_CLASS(Object, "Resource")

public:
    Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    String getName() const override { return name; }
    // Sets the name getName answers.
    void setName(const String& newName) { name = newName; }

protected:
    // The resource's name; empty when created.
    String name;
};

} // namespace tessera::graphics3d
