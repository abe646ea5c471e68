#include <tessera/graphics3d/GlSupport.h>

namespace tessera::graphics3d {

namespace {

// Some drivers keep several error flags; without a context glGetError may keep answering an error.
constexpr int MAXIMUM_ERROR_FLAGS = 16;

} // namespace

void GlSupport::clearErrors()
{
    for (int i = 0; i < MAXIMUM_ERROR_FLAGS && glGetError() != GL_NO_ERROR; ++i) {}
}

bool GlSupport::hasError()
{
    if (glGetError() == GL_NO_ERROR)
        return false;
    clearErrors();
    return true;
}

bool GlSupport::hasProgramObjects()
{
    return glCreateShader && glShaderSource && glCompileShader && glGetShaderiv && glGetShaderInfoLog &&
           glDeleteShader && glCreateProgram && glAttachShader && glLinkProgram && glGetProgramiv &&
           glGetProgramInfoLog && glGetActiveAttrib && glGetActiveUniform && glGetUniformLocation && glUniform1i &&
           glUseProgram && glValidateProgram && glDeleteProgram;
}

} // namespace tessera::graphics3d
