#include <tessera/graphics3d/ParameterBuffer.h>

#include <tessera/graphics3d/ParameterFormat.h>

#include <new>

namespace tessera::graphics3d {

// The block starts behind the object, aligned for any scalar a component may hold.
const std::size_t ParameterBuffer::BLOCK_OFFSET =
    (sizeof(ParameterBuffer) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

ParameterBuffer* ParameterBuffer::create(const ParameterFormat& format)
{
    return new (std::size_t(format.total)) ParameterBuffer(&format);
}

void* ParameterBuffer::getParameter(const char* name)
{
    const ParameterFormat::Component* component = format->find(name);
    return component ? data() + component->offset : nullptr;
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
