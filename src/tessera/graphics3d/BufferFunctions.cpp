#include <tessera/graphics3d/BufferFunctions.h>

#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>

namespace tessera::graphics3d {

bool BufferFunctions::present() const
{
    return genBuffers && bindBuffer && bufferData && bufferSubData && deleteBuffers && mapBuffer && unmapBuffer;
}

BufferFunctions BufferFunctions::core()
{
    BufferFunctions f;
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

void loadExtensions()
{
    Context::current();
}

void clearErrors()
{
    // Each call clears one flag; a context has only a handful.
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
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

} // namespace tessera::graphics3d
