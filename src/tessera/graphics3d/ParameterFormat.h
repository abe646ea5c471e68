#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class ParameterBuffer;

// A named layout of the values a model needs at draw time. It keeps Object's class name.
class ParameterFormat : public Object {
public:
    static constexpr unsigned NAME_SIZE = 128;
    static constexpr unsigned MAXIMUM_NAME_LENGTH = 64;

    // A component with type code 0 is a removed component.
    struct Component {
        char name[NAME_SIZE] = {};
        int offset = 0;
        int typeCode = 0;
    };

    ParameterFormat() = default;
    ParameterFormat(const ParameterFormat& other);
    ParameterFormat& operator=(const ParameterFormat& other);

    // The name is cut to 64 characters; the offset is taken as given.
    void add(const char* name, int typeCode, int offset);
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

    Array<Component> components;
    unsigned total = 0;
};

} // namespace tessera::graphics3d
