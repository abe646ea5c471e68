#include <tessera/graphics3d/GlSupport.h>

#include <platform/GlContext.h>

#include <cstdio>
#include <cstdlib>

namespace tessera::graphics3d {

namespace {

// Some drivers keep several error flags; without a context glGetError may keep answering an error.
constexpr int MAXIMUM_ERROR_FLAGS = 32;

} // namespace

const char* GlSupport::errorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "an unknown GL error";
    }
}

void GlSupport::clearErrors()
{
    // Stops at the first GL_NO_ERROR or after 32 reads, so a glGetError that keeps answering an
    // error cannot hang the caller.
    for (int i = 0; i < MAXIMUM_ERROR_FLAGS && glGetError() != GL_NO_ERROR; ++i) {}
}

bool GlSupport::hasError()
{
    return takeError() != GL_NO_ERROR;
}

GLenum GlSupport::takeError()
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        clearErrors();
    return error;
}

bool GlSupport::hasProgramObjects()
{
    // Loader entry points are function pointers, so a single null among them makes the whole test
    // false.
    return glCreateShader && glShaderSource && glCompileShader && glGetShaderiv && glGetShaderInfoLog &&
           glDeleteShader && glCreateProgram && glAttachShader && glLinkProgram && glGetProgramiv &&
           glGetProgramInfoLog && glGetActiveAttrib && glGetActiveUniform && glGetUniformLocation && glUniform1i &&
           glUseProgram && glValidateProgram && glDeleteProgram;
}

void GlSupport::checkCall(const char* call, const char* file, int line)
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    // A window destroyed under the context (by another client, before its notice has been read) makes
    // drivers raise errors of their own, Mesa GL_OUT_OF_MEMORY: no fault of the call. The view stops
    // drawing at its next paint.
    if (platform::isCurrentDrawableLost()) {
        clearErrors();
        return;
    }
    std::fprintf(stderr, "%s:%d: %s raised %s (0x%04X)\n", file, line, call, errorName(error), error);
    std::fflush(stderr);
    std::abort();
}

} // namespace tessera::graphics3d
