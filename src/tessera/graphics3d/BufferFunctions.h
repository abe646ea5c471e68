#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace tessera::graphics3d {

// One complete family of buffer-object entry points, core OpenGL 1.5 or ARB_vertex_buffer_object (the two
// are equivalent). A buffer uses the same family for every call, so a driver that offers only one of them
// is never called through a missing pointer.
struct BufferFunctions {
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC bufferSubData = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLMAPBUFFERPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;

    bool present() const;

    // Vertex buffers prefer the core family, index buffers the ARB family; each falls back to the other.
    static BufferFunctions forVertices();
    static BufferFunctions forIndices();

    static BufferFunctions core();
    static BufferFunctions arb();
};

// The memory behind a vertex or an index buffer: a buffer object on the buffer's target when the driver
// has buffer objects and the usage asks for one, else client memory. Every call on a buffer object uses
// the same family of entry points.
struct BufferStorage {
    GLenum target;
    BufferFunctions (*family)();
    unsigned char* data = nullptr;
    bool locked = false;
    unsigned bufferId = 0;

    // size bytes with the given usage code and hint; false when neither kind of memory can be had.
    bool allocate(std::size_t size, int usageCode, GLenum usage);
    void free();
    // The bytes, or null when the driver cannot map them or the buffer object is already locked.
    void* lock(int mode);
    void unlock();
    // Copies size bytes to offset; the caller has checked the range.
    void write(std::size_t offset, const void* source, std::size_t size);
};

// The OpenGL usage hint of a usage code, 0 for client memory or an unknown code.
GLenum usageHint(int usageCode);
// The map access of a lock mode, 0 for an unknown mode.
GLenum mapAccess(int lockMode);

} // namespace tessera::graphics3d
