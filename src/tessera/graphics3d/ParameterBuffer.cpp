#include <tessera/graphics3d/ParameterBuffer.h>

#include <tessera/graphics3d/ParameterFormat.h>
#include <tessera/graphics3d/TypeCode.h>

#include <new>

namespace tessera::graphics3d {

// The block starts behind the object, aligned for any scalar a component may hold.
const std::size_t ParameterBuffer::BLOCK_OFFSET =
    (sizeof(ParameterBuffer) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

ParameterBuffer* ParameterBuffer::create(const ParameterFormat& format)
{
    return new (std::size_t(format.total)) ParameterBuffer(&format, format.total);
}

void* ParameterBuffer::getParameter(const char* name)
{
    const ParameterFormat::Component* component = format->find(name);
    // A component's offset is taken as given when it is added; one reaching past the block has no bytes here.
    if (!component || component->offset < 0 ||
        std::size_t(component->offset) + componentSizeOf(component->typeCode) > blockSize)
        return nullptr;
    return data() + component->offset;
}

void* ParameterBuffer::operator new(std::size_t size, std::size_t blockSize)
{
    return ::operator new(BLOCK_OFFSET + blockSize);
}

void ParameterBuffer::operator delete(void* memory)
{
    ::operator delete(memory);
}

void ParameterBuffer::operator delete(void* memory, std::size_t)
{
    ::operator delete(memory);
}

} // namespace tessera::graphics3d
