/*
 * Picks a family of OpenGL buffer entry points and builds on it a block of storage that is either
 * a buffer object or plain heap memory. allocate() makes that choice, and afterwards a non-zero
 * bufferId tells free(), lock(), unlock() and write() which kind they handle. Calls on a buffer
 * object bind it to its target first and leave it bound.
 */
#include <tessera/graphics3d/BufferFunctions.h>

#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/GlSupport.h>

#include <cstring>
#include <new>

namespace tessera::graphics3d {

// One missing entry point rules out the whole family, so that the two are never mixed.
bool BufferFunctions::present() const
{
    return genBuffers && bindBuffer && bufferData && bufferSubData && deleteBuffers && mapBuffer && unmapBuffer;
}

BufferFunctions BufferFunctions::core()
{
    BufferFunctions f;
    // GLEW's names are function pointers loaded at run time and null where the driver lacks the
    // function, hence the present() test before use.
    f.genBuffers = glGenBuffers;
    f.bindBuffer = glBindBuffer;
    f.bufferData = glBufferData;
    f.bufferSubData = glBufferSubData;
    f.deleteBuffers = glDeleteBuffers;
    f.mapBuffer = glMapBuffer;
    f.unmapBuffer = glUnmapBuffer;
    return f;
}

BufferFunctions BufferFunctions::arb()
{
    BufferFunctions f;
    // Without the extension the family stays all null and present() is false.
    if (!GLEW_ARB_vertex_buffer_object)
        return f;
    f.genBuffers = glGenBuffersARB;
    f.bindBuffer = glBindBufferARB;
    f.bufferData = glBufferDataARB;
    f.bufferSubData = glBufferSubDataARB;
    f.deleteBuffers = glDeleteBuffersARB;
    f.mapBuffer = glMapBufferARB;
    f.unmapBuffer = glUnmapBufferARB;
    return f;
}

BufferFunctions BufferFunctions::forVertices()
{
    BufferFunctions f = core();
    return f.present() ? f : arb();
}

BufferFunctions BufferFunctions::forIndices()
{
    BufferFunctions f = arb();
    return f.present() ? f : core();
}

GLenum usageHint(int usageCode)
{
    switch (usageCode) {
    case USAGE_STATIC:
        return GL_STATIC_DRAW;
    case USAGE_DYNAMIC:
        return GL_DYNAMIC_DRAW;
    case USAGE_STREAM:
        return GL_STREAM_DRAW;
    default:
        return 0;
    }
}

GLenum mapAccess(int lockMode)
{
    switch (lockMode) {
    case LOCK_READ:
        return GL_READ_ONLY;
    case LOCK_WRITE:
    case LOCK_REPLACE:
        return GL_WRITE_ONLY;
    case LOCK_READ_WRITE:
        return GL_READ_WRITE;
    default:
        return 0;
    }
}

bool BufferStorage::allocate(std::size_t size, int usageCode, GLenum usage)
{
    BufferFunctions gl = family();
    if (gl.present() && usageCode != USAGE_CLIENT_MEMORY) {
        // An error left over from an earlier call would otherwise be taken for a failure of
        // genBuffers.
        GlSupport::clearErrors();
        gl.genBuffers(1, &bufferId);
        if (glGetError() != GL_NO_ERROR) {
            bufferId = 0;
            return false;
        }
        gl.bindBuffer(target, bufferId);
        gl.bufferData(target, GLsizeiptr(size), nullptr, usage);
        // On failure bufferId keeps its name, so free() can still delete the buffer object.
        return glGetError() == GL_NO_ERROR;
    }
    data = new (std::nothrow) unsigned char[size];
    return data != nullptr;
}

void BufferStorage::free()
{
    // For a buffer object, data is at most a mapped pointer owned by the driver and must not go to
    // delete[].
    if (bufferId != 0) {
        BufferFunctions gl = family();
        if (gl.present())
            gl.deleteBuffers(1, &bufferId);
        bufferId = 0;
    } else {
        delete[] data;
    }
    data = nullptr;
}

void* BufferStorage::lock(int mode)
{
    // Client memory ignores the mode and may be locked repeatedly, giving the same pointer each
    // time.
    if (bufferId == 0) {
        locked = true;
        return data;
    }
    GLenum access = mapAccess(mode);
    // A second lock would fail in the driver and lose track of the mapping its first caller still uses.
    if (locked || access == 0)
        return nullptr;
    BufferFunctions gl = family();
    gl.bindBuffer(target, bufferId);
    data = static_cast<unsigned char*>(gl.mapBuffer(target, access));
    locked = data != nullptr;
    return data;
}

void BufferStorage::unlock()
{
    // Unmapping makes the mapped pointer invalid, so it is dropped; client memory keeps data,
    // which is its only pointer to the bytes.
    if (bufferId != 0 && locked) {
        BufferFunctions gl = family();
        gl.bindBuffer(target, bufferId);
        gl.unmapBuffer(target);
        data = nullptr;
    }
    locked = false;
}

void BufferStorage::write(std::size_t offset, const void* source, std::size_t size)
{
    if (bufferId != 0) {
        BufferFunctions gl = family();
        gl.bindBuffer(target, bufferId);
        gl.bufferSubData(target, GLintptr(offset), GLsizeiptr(size), source);
    } else if (size != 0) {
        std::memcpy(data + offset, source, size);
    }
}

} // namespace tessera::graphics3d
