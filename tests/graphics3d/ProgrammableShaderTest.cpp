/*
 * Exercises shaders built from GLSL source: compiling a VertexProgram and a PixelProgram,
 * attaching them to a ProgrammableShader, linking, and binding through the context's shader stack.
 * Linking yields the array mask, which tells the client arrays that the vertex source reads, and
 * gives each sampler its texture unit. The failure tests expect exceptions that carry the driver's
 * log or name the size limit. Where it can, a test asks GL itself for the resulting state instead
 * of relying on the wrapper's own answer.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/object/Pointer.h>

#include <cstring>
#include <map>
#include <string>

using namespace tessera::graphics3d;
using tessera::Pointer;

using ProgrammableShaderTest = RenderGlFixture;

namespace {

// Takes nothing from the vertex stage, so it puts no demands on the vertex source it is linked
// with.
constexpr const char* PLAIN_FRAGMENT = "void main() { gl_FragColor = vec4(1.0); }\n";

// A linked shader from a vertex and a fragment source.
Pointer<ProgrammableShader> linked(const char* vertex, const char* fragment = PLAIN_FRAGMENT)
{
    // The two local pointers end with this function; the returned shader keeps its programs
    // through references of its own.
    Pointer<VertexProgram> vertexProgram = Pointer<VertexProgram>::adopt(VertexProgram::create(vertex));
    Pointer<PixelProgram> pixelProgram = Pointer<PixelProgram>::adopt(PixelProgram::create(fragment));
    Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader);
    // EXPECT and not ASSERT, since a failed ASSERT returns without a value and so cannot stand in
    // a function that returns one.
    EXPECT_TRUE(shader->attach(vertexProgram));
    EXPECT_TRUE(shader->attach(pixelProgram));
    shader->link();
    return shader;
}

} // namespace

TEST_F(ProgrammableShaderTest, BuiltInAttributesGiveTheArrayMask)
{
    struct Case {
        const char* source;
        std::uint32_t mask;
    };
    // Position is 0x1, the normal 0x4, and texture unit n is 0x1000 shifted left by n: unit 0
    // gives 0x1000, unit 3 gives 0x8000 and unit 7 gives 0x80000. Position, normal and unit 0
    // together make 0x1005.
    const Case cases[] = {
        {"void main() { gl_Position = gl_Vertex + vec4(gl_Normal, 0.0); }\n", 0x5},
        {"void main() { gl_Position = gl_Vertex + vec4(gl_Normal, 0.0);\n"
         "  gl_TexCoord[0] = gl_MultiTexCoord0; }\n",
         0x1005},
        {"void main() { gl_Position = gl_Vertex; gl_FrontColor = gl_Color + gl_SecondaryColor;\n"
         "  gl_TexCoord[0] = gl_MultiTexCoord3 + gl_MultiTexCoord7; gl_FogFragCoord = gl_FogCoord; }\n",
         0x1 | 0x10 | 0x20 | 0x8000 | 0x80000 | 0x80},
        // A user attribute feeds no client array.
        {"attribute vec4 vertex;\nvoid main() { gl_Position = gl_Vertex + vertex; }\n", 0x1},
    };
    for (const Case& c : cases) {
        Pointer<ProgrammableShader> shader = linked(c.source);
        EXPECT_EQ(shader->getArrayMask(), c.mask) << c.source;
    }
}

TEST_F(ProgrammableShaderTest, AttributeNamesMustMatchWhole)
{
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute("gl_Vertex"), 0x1u);
    // Case does not matter, and unit 2 gives 0x1000 << 2 = 0x4000.
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute("GL_MULTITEXCOORD2"), 0x4000u);
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute("gl_Vertex1"), 0u);
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute("gl_Vert"), 0u);
    // The units end at 7. Like a name that is too long or cut short, this one gives 0, which means
    // no client array.
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute("gl_MultiTexCoord8"), 0u);
    EXPECT_EQ(ProgrammableShader::bindingOfAttribute(""), 0u);
}

TEST_F(ProgrammableShaderTest, SamplersGetUnitsInTheOrderGlListsThem)
{
    // The float lies between the two samplers to show that a uniform of another type uses up no
    // unit.
    const char* fragment = "uniform sampler2D film;\nuniform float strength;\nuniform samplerCube sky;\n"
                           "void main() { gl_FragColor = texture2D(film, gl_TexCoord[0].xy) * strength\n"
                           "  + textureCube(sky, gl_TexCoord[0].xyz); }\n";
    Pointer<ProgrammableShader> shader =
        linked("void main() { gl_Position = gl_Vertex; gl_TexCoord[0] = gl_MultiTexCoord0; }\n", fragment);
    GLuint program = shader->getProgramObject();
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::map<std::string, GLint> units;
    // Counts samplers only. If GL lists film, strength, sky, the units are 0 and 1; the test
    // follows GL's order because GL does not promise the order of declaration.
    GLint expected = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        if (type != GL_SAMPLER_2D && type != GL_SAMPLER_CUBE)
            continue;
        // -1 is no texture unit, so a query that writes nothing shows up as a mismatch.
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
        EXPECT_EQ(unit, expected++) << name;
        units[name] = unit;
    }
    // Must hold before the lookups below, since operator[] on a map would add a missing name with
    // unit 0.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_NE(units["film"], units["sky"]);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << "link restores the program in use";
}

TEST_F(ProgrammableShaderTest, AttachingTwiceAttachesOnce)
{
    Pointer<VertexProgram> vertex =
        Pointer<VertexProgram>::adopt(VertexProgram::create("void main() { gl_Position = gl_Vertex; }\n"));
    Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader);
    EXPECT_TRUE(shader->attach(vertex));
    EXPECT_TRUE(shader->attach(vertex));
    EXPECT_EQ(shader->getPrograms().getCount(), 1u);
    GLint attached = 0;
    glGetProgramiv(shader->getProgramObject(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
    // One reference is this test's pointer and the other the shader's; the second attach added
    // none.
    EXPECT_EQ(vertex->getReferenceCount(), 2);
    EXPECT_FALSE(shader->attach(nullptr));
}

TEST_F(ProgrammableShaderTest, SyntaxErrorThrowsTheCompilersLog)
{
    try {
        // The semicolon after vec4(1.0) is missing. The result is not kept, because create is
        // expected to throw.
        PixelProgram::create("void main() {\n  gl_FragColor = vec4(1.0)\n}\n");
        FAIL() << "no exception";
    } catch (const ShaderCompilerException& exception) {
        std::string message = exception.toString().getText();
        // The search is case-sensitive and the text comes from the driver's compiler, so these two
        // checks depend on its wording.
        EXPECT_NE(message.find("error"), std::string::npos) << message;
        EXPECT_NE(message.find("syntax"), std::string::npos) << message;
        EXPECT_EQ(exception.getName(), "ShaderCompilerException");
        EXPECT_EQ(exception.getClassName(), "Object:Exception:Graphics3dException:ShaderCompilerException");
    }
    EXPECT_THROW(VertexProgram::create(nullptr), ShaderCompilerException);
}

// A very long expression would overflow the driver's compiler: sources beyond 256 KiB never reach it.
TEST_F(ProgrammableShaderTest, SourcesAbove256KiBAreRefusedBeforeCompiling)
{
    // 37 characters, 100000 terms of 4 and a tail of 5 make 400042 bytes, well above the limit of
    // 262144.
    std::string terms = "void main() { gl_FragColor = vec4(1.0";
    for (int i = 0; i < 100000; ++i)
        terms += "+1.0";
    terms += "); }\n";
    std::string padded = std::string(PLAIN_FRAGMENT) + "//";
    // Fills a trailing comment with blanks up to one byte below the limit, and the newline then
    // reaches it exactly. One more blank, added in the loop below, is the smallest source to be
    // refused.
    padded.resize(ShaderProgram::MAX_SOURCE_LENGTH - 1, ' ');
    padded += '\n';
    ASSERT_EQ(padded.size(), 262144u);
    EXPECT_NO_THROW(Pointer<PixelProgram>::adopt(PixelProgram::create(padded.c_str()))) << "exactly 256 KiB";
    for (const std::string& source : {terms, padded + " "}) {
        // The object names serve as a probe: the driver is expected to hand them out in sequence,
        // so a shader object made by the refused create would push the next name further on.
        GLuint before = glCreateShader(GL_FRAGMENT_SHADER);
        try {
            PixelProgram::create(source.c_str());
            FAIL() << "no exception for " << source.size() << " bytes";
        } catch (const ShaderCompilerException& exception) {
            EXPECT_EQ(exception.toString(), "The shader source is longer than 262144 bytes.");
        }
        GLuint after = glCreateShader(GL_FRAGMENT_SHADER);
        EXPECT_EQ(after, before + 1) << "no shader object was made in between";
        glDeleteShader(before);
        glDeleteShader(after);
    }
}

// A program whose link fails raises no GL error; it must not pass for a usable shader. The message names
// the programs, by their names where they have them.
TEST_F(ProgrammableShaderTest, FailedLinkThrowsTheLinkersLog)
{
    struct Case {
        const char* vertexName;
        const char* pixelName;
        const char* start;
    };
    // A null pixelName attaches no pixel program, while an empty one attaches a program without a
    // name, which the message calls by its type.
    const Case cases[] = {
        {"", nullptr, "Linking a VertexProgram failed: "},
        {"film.vp", "film.pp", "Linking film.vp and film.pp failed: "},
        {"film.vp", "", "Linking film.vp and a PixelProgram failed: "},
    };
    for (const Case& c : cases) {
        // helper is declared and called but has no body. That compiles, so the failure comes at
        // the link.
        Pointer<VertexProgram> vertex = Pointer<VertexProgram>::adopt(
            VertexProgram::create("void helper();\nvoid main() { helper(); gl_Position = gl_Vertex; }\n"));
        vertex->setName(c.vertexName);
        Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader);
        ASSERT_TRUE(shader->attach(vertex));
        if (c.pixelName) {
            Pointer<PixelProgram> pixel = Pointer<PixelProgram>::adopt(PixelProgram::create(PLAIN_FRAGMENT));
            pixel->setName(c.pixelName);
            ASSERT_TRUE(shader->attach(pixel));
        }
        try {
            shader->link();
            FAIL() << "no exception";
        } catch (const ShaderLinkerException& exception) {
            std::string message = exception.toString().getText();
            // Only the start is compared in full, as the rest is the driver's log; of that, the
            // test asks just that it mentions helper.
            EXPECT_EQ(message.substr(0, std::strlen(c.start)), c.start) << message;
            EXPECT_NE(message.find("helper"), std::string::npos) << message;
        }
    }
}

TEST_F(ProgrammableShaderTest, BindsThroughTheShaderStack)
{
    Pointer<ProgrammableShader> shader = linked("void main() { gl_Position = gl_Vertex; }\n");
    EXPECT_TRUE(shader->isValid());
    // Setting the shader puts its program in use and enables the arrays of its mask, here the
    // vertex array alone.
    context->shaderStack.set(shader);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(shader->getProgramObject()));
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    CommandList list;
    shader->recordBind(list);
    shader->recordUnbind(list);
    // Both recordings lie in the list one after the other: entry 0 carries the program to use, and
    // entry 2 the 0 that ends its use.
    ASSERT_EQ(list.getCount(), 4u);
    EXPECT_EQ(list[0].value, shader->getProgramObject());
    EXPECT_EQ(list[2].value, 0u);
    shader->unbind();
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(shader->getClassName(), "Object:Resource:Shader:ProgrammableShader");
}

TEST_F(ProgrammableShaderTest, DestroyedWhileCurrentLeavesTheProgram)
{
    Pointer<ProgrammableShader> shader = linked("void main() { gl_Position = gl_Vertex; }\n");
    context->shaderStack.set(shader);
    ASSERT_NE(integer(GL_CURRENT_PROGRAM), 0);
    // Drops the last pointer. The stack does not keep the shader alive, so its current entry must
    // become null and not dangle. GL puts off deleting a program while it is in use, so the
    // program has to be taken out of use as well.
    shader = nullptr;
    EXPECT_EQ(context->shaderStack.current, nullptr);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
}

TEST_F(ProgrammableShaderTest, ProgramsKeepTheirClassNames)
{
    Pointer<VertexProgram> vertex =
        Pointer<VertexProgram>::adopt(VertexProgram::create("void main() { gl_Position = gl_Vertex; }\n"));
    Pointer<PixelProgram> pixel = Pointer<PixelProgram>::adopt(PixelProgram::create(PLAIN_FRAGMENT));
    EXPECT_EQ(vertex->getClassName(), "Object:Resource:ShaderProgram:VertexProgram");
    EXPECT_EQ(pixel->getClassName(), "Object:Resource:ShaderProgram:PixelProgram");
    EXPECT_NE(vertex->getShaderObject(), 0u);
    GLint type = 0;
    // Asks GL for the type, to show that a PixelProgram really holds a fragment shader object.
    glGetShaderiv(pixel->getShaderObject(), GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
}
