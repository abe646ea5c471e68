#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera {

// Run-time class record of an object; only ever a temporary inside Object::getName() and toString().
class Class : public Object {
    TESSERA_CLASS(Object, "Class")

public:
    // A record named after the object's class-name chain.
    explicit Class(const Object& object);

    String getName() const override { return name; }
    String toString() const override { return name; }

private:
    String name;
};

} // namespace tessera
