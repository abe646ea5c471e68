/*
 * Builds a GLSL program from separately compiled stages and works out what drawing with it needs.
 * The constructor makes the program object, attach adds stages to it and link joins them, in that
 * order and before the first bind. After a successful link the active attributes become the mask
 * of client arrays, and sampler uniforms receive their texture units. Binding and unbinding then
 * just switch the current program, at once or through a command list. GL's error state is cleared
 * before creating, attaching and linking, so that an older error is not taken for a new one.
 */
#include <tessera/graphics3d/ProgrammableShader.h>

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>
#include <tessera/graphics3d/Graphics3dException.h>

#include <cstring>
#include <vector>

namespace tessera::graphics3d {

namespace {

constexpr GLsizei LOG_SIZE = 1024;

struct AttributeBinding {
    const char* name;
    std::uint32_t bit;
};

// bindingOfAttribute compares these with a lower-cased name, so an entry with a capital letter
// would match nothing.
constexpr AttributeBinding attributeBindings[] = {
    {"gl_vertex", BINDING_POSITION},
    {"gl_normal", BINDING_NORMAL},
    {"gl_color", BINDING_COLOUR},
    {"gl_secondarycolor", BINDING_SECONDARY_COLOUR},
    {"gl_fogcoord", BINDING_FOG_COORDINATE},
    {"gl_multitexcoord0", bindingOfTextureUnit(0)},
    {"gl_multitexcoord1", bindingOfTextureUnit(1)},
    {"gl_multitexcoord2", bindingOfTextureUnit(2)},
    {"gl_multitexcoord3", bindingOfTextureUnit(3)},
    {"gl_multitexcoord4", bindingOfTextureUnit(4)},
    {"gl_multitexcoord5", bindingOfTextureUnit(5)},
    {"gl_multitexcoord6", bindingOfTextureUnit(6)},
    {"gl_multitexcoord7", bindingOfTextureUnit(7)},
};

// Decides which uniforms numberSamplers gives a unit to; a type not listed here keeps the value it
// has after linking.
bool isSampler(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
        return true;
    default:
        return false;
    }
}

// A name buffer for the longest active name; GL answers 0 when there is none.
std::vector<GLchar> nameBuffer(GLuint program, GLenum maxLengthQuery)
{
    GLint length = 0;
    glGetProgramiv(program, maxLengthQuery, &length);
    // The extra byte leaves at least one writable element when the length is 0, as callers store a
    // terminator in element 0 before they ask GL for a name.
    return std::vector<GLchar>(static_cast<std::size_t>(length > 0 ? length : 0) + 1, 0);
}

} // namespace

ProgrammableShader::ProgrammableShader()
{
    Context::current();
    if (!GlSupport::hasProgramObjects())
        throw UnsupportedFeatureException();
    GlSupport::clearErrors();
    programObject = glCreateProgram();
    if (GlSupport::hasError() || programObject == 0) {
        programObject = 0;
        throw InvalidOperationException();
    }
}

ProgrammableShader::~ProgrammableShader()
{
    // The shader must leave the stack before its program is deleted, since undoing the binding
    // calls this class's unbind, which no longer works once this destructor has finished.
    leaveShaderStack();
    if (programObject != 0)
        glDeleteProgram(programObject);
}

bool ProgrammableShader::attach(ShaderProgram* program)
{
    if (!program)
        return false;
    // GL reports an error when a shader object is attached twice, so a repeated stage is answered
    // here without a GL call.
    for (const Pointer<ShaderProgram>& attached : programs)
        if (attached.get() == program)
            return true;
    GlSupport::clearErrors();
    glAttachShader(programObject, program->getShaderObject());
    if (GlSupport::hasError())
        return false;
    programs.pushBack(Pointer<ShaderProgram>(program));
    return true;
}

void ProgrammableShader::link()
{
    GlSupport::clearErrors();
    glLinkProgram(programObject);
    if (GlSupport::hasError())
        throw ShaderLinkerException();
    // A program that failed to link raises no GL error; using it would draw nothing without a word.
    GLint linked = 0;
    glGetProgramiv(programObject, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLchar log[LOG_SIZE] = {};
        glGetProgramInfoLog(programObject, LOG_SIZE, nullptr, log);
        throw ShaderLinkerException("Linking " + describePrograms() + " failed: " + String(log));
    }
    // glUniform1i writes to the current program, so this program is made current while the
    // samplers are numbered and the caller's is put back afterwards. The exceptions above leave
    // before anything was switched.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    arrayMask = scanAttributes();
    glUseProgram(programObject);
    numberSamplers();
    glUseProgram(static_cast<GLuint>(previous));
}

// The attached programs by name ("envshader.vp and envshader.pp"), or by kind where they have none.
String ProgrammableShader::describePrograms() const
{
    if (programs.getCount() == 0)
        return "a program with no stages";
    String text;
    for (std::size_t i = 0; i < programs.getCount(); ++i) {
        // Three programs read "a, b and c": a comma goes before the middle ones and "and" before
        // the last.
        if (i > 0)
            text = text + (i + 1 == programs.getCount() ? " and " : ", ");
        String name = programs[i]->getName();
        if (name.getLength() == 0) {
            // The class name is taken as a chain separated by colons, and its last part is the
            // kind: a chain ending in ":PixelProgram" gives "a PixelProgram".
            String chain = programs[i]->getClassName();
            name = String("a ") + (std::strrchr(chain.getText(), ':') + 1);
        }
        text = text + name;
    }
    return text;
}

std::uint32_t ProgrammableShader::bindingOfAttribute(const char* name)
{
    String lower = String(name).toLowerCase();
    for (const AttributeBinding& entry : attributeBindings)
        if (lower == entry.name)
            return entry.bit;
    return 0;
}

std::uint32_t ProgrammableShader::scanAttributes() const
{
    GLint count = 0;
    glGetProgramiv(programObject, GL_ACTIVE_ATTRIBUTES, &count);
    std::vector<GLchar> name = nameBuffer(programObject, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
    std::uint32_t mask = 0;
    // A core-profile context has no built-in attributes: the program's generic ones feed the arrays of
    // their locations.
    Context* context = Context::current();
    bool core = context && context->isCoreProfile();
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = 0;
        glGetActiveAttrib(programObject, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size,
                          &type, name.data());
        if (core) {
            // Built-in inputs such as gl_VertexID can be listed as active too; they have no
            // location and are fed by no array.
            if (std::strncmp(name.data(), "gl_", 3) != 0)
                mask |= bindingOfAttributeLocation(glGetAttribLocation(programObject, name.data()));
        } else {
            mask |= bindingOfAttribute(name.data());
        }
    }
    return mask;
}

void ProgrammableShader::numberSamplers() const
{
    GLint count = 0;
    glGetProgramiv(programObject, GL_ACTIVE_UNIFORMS, &count);
    std::vector<GLchar> name = nameBuffer(programObject, GL_ACTIVE_UNIFORM_MAX_LENGTH);
    GLint unit = 0;
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = 0;
        glGetActiveUniform(programObject, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), nullptr, &size,
                           &type, name.data());
        GLint location = glGetUniformLocation(programObject, name.data());
        // The unit advances for samplers alone: a sampler, a matrix and another sampler get unit
        // 0, nothing and unit 1.
        if (isSampler(type))
            glUniform1i(location, unit++);
    }
}

bool ProgrammableShader::isValid() const
{
    // Validation looks at the GL state of this moment, so the answer can change when textures or
    // uniforms change.
    glValidateProgram(programObject);
    GLint status = 0;
    glGetProgramiv(programObject, GL_VALIDATE_STATUS, &status);
    return status == GL_TRUE;
}

void ProgrammableShader::bind()
{
    glUseProgram(programObject);
}

void ProgrammableShader::unbind()
{
    glUseProgram(0);
}

void ProgrammableShader::recordBind(CommandList& list)
{
    list.record(glUseProgram, GLuint(programObject));
}

void ProgrammableShader::recordUnbind(CommandList& list)
{
    list.record(glUseProgram, GLuint(0));
}

} // namespace tessera::graphics3d
