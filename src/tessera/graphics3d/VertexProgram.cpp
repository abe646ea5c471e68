/*
 * Compiles source as a vertex shader and wraps the resulting shader object.
 */
#include <tessera/graphics3d/VertexProgram.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

VertexProgram* VertexProgram::create(const char* source)
{
    return new VertexProgram(compile(GL_VERTEX_SHADER, source));
}

} // namespace tessera::graphics3d
