#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class ParameterBuffer;

// A named layout of the values a model needs at draw time. It keeps Object's class name.
class ParameterFormat : public Object {
public:
    // Bytes of a component's name field.
    static constexpr unsigned NAME_SIZE = 128;
    // Characters of a name that are kept.
    static constexpr unsigned MAXIMUM_NAME_LENGTH = 64;

    // A component with type code 0 is a removed component.
    struct Component {
        // The name, NUL-terminated.
        char name[NAME_SIZE] = {};
        // Byte offset in the parameter block.
        int offset = 0;
        // The component type code; 0 for a removed component.
        int typeCode = 0;
    };

    ParameterFormat() = default;
    // A copy of the components.
    ParameterFormat(const ParameterFormat& other);
    // Copies the components.
    ParameterFormat& operator=(const ParameterFormat& other);

    // The name is cut to 64 characters; the offset is taken as given.
    void add(const char* name, int typeCode, int offset);
    // Adds a component named name of typeCode at offset.
    void add(const String& name, int typeCode, int offset) { add(name.getText(), typeCode, offset); }
    // Appends copies of other's components behind this format's block.
    void append(const ParameterFormat& other);
    // Drops removed components and shrinks the storage to what is left.
    void compact();
    // No components, total 0.
    void clear();
    // Null for a format without components; otherwise a new buffer whose block is left unset.
    ParameterBuffer* createBuffer() const;

    // The first component of that name, or null.
    const Component* find(const char* name) const;

    // The parameters, in order.
    Array<Component> components;
    // Bytes of a parameter block.
    unsigned total = 0;
};

} // namespace tessera::graphics3d
