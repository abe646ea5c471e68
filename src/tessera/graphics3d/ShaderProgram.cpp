/*
 * Compiles one shader stage and deletes its GL object with the program. The source is checked
 * before an object exists, and each failure after that deletes the object before throwing.
 */
#include <tessera/graphics3d/ShaderProgram.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>
#include <tessera/graphics3d/Graphics3dException.h>

namespace tessera::graphics3d {

namespace {

constexpr GLsizei LOG_SIZE = 1024;
// checkSource writes the limit as digits in its message, so changing the constant stops the build
// here until that text is changed too.
static_assert(ShaderProgram::MAX_SOURCE_LENGTH == 262144, "the refusal's message names the limit");

} // namespace

ShaderProgram::~ShaderProgram()
{
    // The loader leaves the function pointer null when GL's functions were not loaded, hence the
    // second test.
    if (shaderObject != 0 && glDeleteShader)
        glDeleteShader(shaderObject);
}

std::uint32_t ShaderProgram::compile(std::uint32_t type, const char* source)
{
    Context::current();
    if (!GlSupport::hasProgramObjects())
        throw UnsupportedFeatureException();
    // A missing source compiles as an empty one, which fails with the compiler's own log.
    const GLchar* text = source ? source : "";
    checkSource(text);
    GlSupport::clearErrors();
    GLuint object = glCreateShader(type);
    if (GlSupport::hasError() || object == 0)
        throw InvalidOperationException();
    glShaderSource(object, 1, &text, nullptr);
    if (GlSupport::hasError()) {
        glDeleteShader(object);
        throw InvalidOperationException();
    }
    glCompileShader(object);
    if (GlSupport::hasError()) {
        glDeleteShader(object);
        throw ShaderCompilerException();
    }
    GLint status = 0;
    glGetShaderiv(object, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return object;
    // The log belongs to the shader object and has to be read before the deletion; up to 1023
    // characters of it are kept.
    GLchar log[LOG_SIZE] = {};
    glGetShaderInfoLog(object, LOG_SIZE, nullptr, log);
    glDeleteShader(object);
    throw ShaderCompilerException(log);
}

} // namespace tessera::graphics3d
