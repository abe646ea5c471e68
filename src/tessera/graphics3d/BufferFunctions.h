#pragma once

#include <GL/glew.h>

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

// Makes sure the calling thread's render context exists, so that the extension loader has run.
void loadExtensions();
// Clears every pending OpenGL error flag.
void clearErrors();
// The OpenGL usage hint of a usage code, 0 for client memory or an unknown code.
GLenum usageHint(int usageCode);
// The map access of a lock mode, 0 for an unknown mode.
GLenum mapAccess(int lockMode);

} // namespace tessera::graphics3d
