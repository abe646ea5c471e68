/*
 * Compiles fragment shader source and wraps the resulting shader object in a program.
 */
#include <tessera/graphics3d/PixelProgram.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

PixelProgram* PixelProgram::create(const char* source)
{
    return new PixelProgram(compile(GL_FRAGMENT_SHADER, source));
}

} // namespace tessera::graphics3d
