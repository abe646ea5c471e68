#include <tessera/graphics3d/IndexBuffer.h>

#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/BufferModes.h>

#include <cstdint>
#include <cstring>
#include <new>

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
    // Client memory needs no OpenGL; buffer objects need the extension loader to have run.
    if (usageCode != USAGE_CLIENT_MEMORY)
        loadExtensions();
    auto* buffer = new IndexBuffer(elementSize, count, usageHint(usageCode));
    if (!buffer->allocateStorage(usageCode)) {
        buffer->release();
        return nullptr;
    }
    return buffer;
}

bool IndexBuffer::allocateStorage(int usageCode)
{
    std::size_t size = std::size_t(count) * elementSize;
    BufferFunctions gl = BufferFunctions::forIndices();
    if (gl.present() && usageCode != USAGE_CLIENT_MEMORY) {
        clearErrors();
        gl.genBuffers(1, &bufferId);
        if (glGetError() != GL_NO_ERROR) {
            bufferId = 0;
            return false;
        }
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferId);
        gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size), nullptr, usage);
        return glGetError() == GL_NO_ERROR;
    }
    data = new (std::nothrow) unsigned char[size];
    return data != nullptr;
}

IndexBuffer::~IndexBuffer()
{
    if (bufferId != 0) {
        BufferFunctions gl = BufferFunctions::forIndices();
        if (gl.present())
            gl.deleteBuffers(1, &bufferId);
    } else {
        delete[] data;
    }
}

void* IndexBuffer::lock(int mode)
{
    if (bufferId == 0) {
        locked = true;
        return data;
    }
    GLenum access = mapAccess(mode);
    // A second lock would fail in the driver and lose track of the mapping its first caller still uses.
    if (locked || access == 0)
        return nullptr;
    BufferFunctions gl = BufferFunctions::forIndices();
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferId);
    data = static_cast<unsigned char*>(gl.mapBuffer(GL_ELEMENT_ARRAY_BUFFER, access));
    locked = data != nullptr;
    return data;
}

void IndexBuffer::unlock()
{
    if (bufferId != 0 && locked) {
        BufferFunctions gl = BufferFunctions::forIndices();
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferId);
        gl.unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        data = nullptr;
    }
    locked = false;
}

void IndexBuffer::write(unsigned first, const void* source, unsigned n)
{
    // Indices past the end are refused as a whole, as the driver refuses them for a buffer object.
    if (std::uint64_t(first) + n > count)
        return;
    std::size_t offset = std::size_t(first) * elementSize;
    std::size_t size = std::size_t(n) * elementSize;
    if (bufferId != 0) {
        BufferFunctions gl = BufferFunctions::forIndices();
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferId);
        gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), source);
    } else if (size != 0) {
        std::memcpy(data + offset, source, size);
    }
}

} // namespace tessera::graphics3d
