#include <tessera/graphics3d/IndexBuffer.h>

#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>

#include <cstdint>

namespace tessera::graphics3d {

namespace {

GLenum indexType(unsigned elementSize)
{
    switch (elementSize) {
    case 1:
        return GL_UNSIGNED_BYTE;
    case 2:
        return GL_UNSIGNED_SHORT;
    case 4:
        return GL_UNSIGNED_INT;
    default:
        return 0;
    }
}

} // namespace

IndexBuffer::IndexBuffer(unsigned size, unsigned n, unsigned usageHint)
    : elementSize(size), count(n), usage(usageHint), glType(indexType(size))
{
}

IndexBuffer* IndexBuffer::create(unsigned elementSize, unsigned count, int usageCode)
{
    if (indexType(elementSize) == 0 || usageCode < USAGE_STATIC || usageCode > USAGE_CLIENT_MEMORY)
        return nullptr;
    // Client memory needs no OpenGL; buffer objects need the extension loader, which the thread's render
    // context runs when it is made.
    if (usageCode != USAGE_CLIENT_MEMORY)
        Context::current();
    auto* buffer = new IndexBuffer(elementSize, count, usageHint(usageCode));
    if (!buffer->storage.allocate(std::size_t(count) * elementSize, usageCode, buffer->usage)) {
        buffer->release();
        return nullptr;
    }
    return buffer;
}

IndexBuffer::~IndexBuffer()
{
    storage.free();
}

void* IndexBuffer::lock(int mode)
{
    return storage.lock(mode);
}

void IndexBuffer::unlock()
{
    storage.unlock();
}

void IndexBuffer::write(unsigned first, const void* source, unsigned n)
{
    // Indices past the end are refused as a whole, as the driver refuses them for a buffer object.
    if (std::uint64_t(first) + n > count)
        return;
    storage.write(std::size_t(first) * elementSize, source, std::size_t(n) * elementSize);
}

} // namespace tessera::graphics3d
