#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace tessera::graphics3d {

// One complete family of buffer-object entry points, core OpenGL 1.5 or ARB_vertex_buffer_object (the two
// are equivalent). A buffer uses the same family for every call, so a driver that offers only one of them
// is never called through a missing pointer.
struct BufferFunctions {
    // glGenBuffers of the family.
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    // glBindBuffer of the family.
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    // glBufferData of the family.
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    // glBufferSubData of the family.
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    // glDeleteBuffers of the family.
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    // glMapBuffer of the family.
    PFNGLMAPBUFFERPROC mapBuffer = nullptr;
    // glUnmapBuffer of the family.
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;

    // Whether the driver offers every entry point of the family.
    bool present() const;

    // Vertex buffers prefer the core family, index buffers the ARB family; each falls back to the other.
    static BufferFunctions forVertices();
    // The family index buffers use: ARB first, else core.
    static BufferFunctions forIndices();

    // The core OpenGL 1.5 entry points.
    static BufferFunctions core();
    // The ARB_vertex_buffer_object entry points.
    static BufferFunctions arb();
};

// The memory behind a vertex or an index buffer: a buffer object on the buffer's target when the driver
// has buffer objects and the usage asks for one, else client memory. Every call on a buffer object uses
// the same family of entry points.
struct BufferStorage {
    // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    GLenum target;
    // The entry-point family of every call on the buffer object.
    BufferFunctions (*family)();
    // Client memory, or the mapped bytes while a buffer object is locked.
    unsigned char* data = nullptr;
    // Whether the bytes are locked.
    bool locked = false;
    // The buffer object, 0 for client memory.
    unsigned bufferId = 0;

    // size bytes with the given usage code and hint; false when neither kind of memory can be had.
    bool allocate(std::size_t size, int usageCode, GLenum usage);
    // Gives the memory or the buffer object back.
    void free();
    // The bytes, or null when the driver cannot map them or the buffer object is already locked.
    void* lock(int mode);
    // Ends a lock (unmapping a buffer object).
    void unlock();
    // Copies size bytes to offset; the caller has checked the range.
    void write(std::size_t offset, const void* source, std::size_t size);
};

// The OpenGL usage hint of a usage code, 0 for client memory or an unknown code.
GLenum usageHint(int usageCode);
// The map access of a lock mode, 0 for an unknown mode.
GLenum mapAccess(int lockMode);

} // namespace tessera::graphics3d
