/*
 * Maintains a list of named, typed components together with the byte size of the block they
 * describe. add and append grow both; compact shortens only the list, so the remaining components
 * keep their offsets and the block its size.
 */
#include <tessera/graphics3d/ParameterFormat.h>

#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/TypeCode.h>

#include <cstring>

namespace tessera::graphics3d {

ParameterFormat::ParameterFormat(const ParameterFormat& other) : Object(other)
{
    append(other);
}

ParameterFormat& ParameterFormat::operator=(const ParameterFormat& other)
{
    // On self-assignment, clear would empty the source before it is copied.
    if (this != &other) {
        clear();
        append(other);
    }
    return *this;
}

void ParameterFormat::add(const char* name, int typeCode, int offset)
{
    Component component;
    // strncpy writes no terminator when the name fills all 64 characters; the zeroed 128-byte
    // field supplies it. A null name leaves the field empty.
    if (name)
        std::strncpy(component.name, name, MAXIMUM_NAME_LENGTH);
    component.offset = offset;
    component.typeCode = typeCode;
    components.pushBack(component);
    // Grows by the size of the type, whatever the offset, so for a packed layout the offset passed
    // equals the total before the call.
    total += componentSizeOf(typeCode);
}

void ParameterFormat::append(const ParameterFormat& other)
{
    unsigned base = total;
    // Size and count are read before the loop, so appending a format to itself ends after its
    // original components.
    unsigned added = other.total;
    std::uint32_t n = other.components.getCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        Component copy = other.components[i];
        // With a base of 64, a component at offset 12 lands at 76.
        copy.offset += int(base);
        components.pushBack(copy);
    }
    total = base + added;
}

void ParameterFormat::compact()
{
    std::uint32_t kept = 0;
    std::uint32_t n = components.getCount();
    // Moves the kept components forward in order: type codes 5, 0, 7 become 5, 7 with kept = 2.
    // kept never passes i, so no unread component is overwritten.
    for (std::uint32_t i = 0; i < n; ++i)
        if (components[i].typeCode != 0)
            components[kept++] = components[i];
    if (kept == n && components.getCapacity() == n)
        return;

    // Array never shrinks its block: rebuild it at the exact size.
    Array<Component> left;
    left.setSize(kept);
    for (std::uint32_t i = 0; i < kept; ++i)
        left[i] = components[i];
    components.clear();
    components.setSize(kept);
    for (std::uint32_t i = 0; i < kept; ++i)
        components[i] = left[i];
}

void ParameterFormat::clear()
{
    components.clear();
    total = 0;
}

ParameterBuffer* ParameterFormat::createBuffer() const
{
    if (components.getCount() == 0)
        return nullptr;
    return ParameterBuffer::create(*this);
}

const ParameterFormat::Component* ParameterFormat::find(const char* name) const
{
    // Removed components are skipped, so a later one of the same name can still be found.
    for (const Component& component : components)
        if (component.typeCode != 0 && std::strncmp(component.name, name, NAME_SIZE) == 0)
            return &component;
    return nullptr;
}

} // namespace tessera::graphics3d
