// The demo's film shaders as the scene loads them: they compile and link on the real driver, read only
// the attributes the film's vertices carry, and number the film texture 0 and the sky's cube map 1.
#include "support/GeometryGlFixture.h"

#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/io/Content.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <string>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

String load(const char* name)
{
    String path = String(TESSERA_SHADER_FOLDER "/") + name;
    Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(io::SystemFile::open(path, io::SystemFile::READ));
    io::Content content;
    content.load(file->getInputStream());
    return String(content.getData());
}

GLint unitOf(GLuint program, const char* sampler)
{
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, sampler), &unit);
    return unit;
}

} // namespace

using ShaderFilesTest = GeometryGlFixture;

TEST_F(ShaderFilesTest, LinkWithFilmOnUnit0AndSkyOnUnit1)
{
    Pointer<VertexProgram> vertex =
        Pointer<VertexProgram>::adopt(VertexProgram::create(load("envshader.vp").getText()));
    Pointer<PixelProgram> pixel = Pointer<PixelProgram>::adopt(PixelProgram::create(load("envshader.pp").getText()));
    Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader());
    ASSERT_TRUE(shader->attach(vertex));
    ASSERT_TRUE(shader->attach(pixel));
    shader->link();
    EXPECT_EQ(shader->getArrayMask(), 0x5u) << "the film's vertices carry positions and normals only";
    EXPECT_EQ(unitOf(shader->getProgramObject(), "film"), 0);
    EXPECT_EQ(unitOf(shader->getProgramObject(), "sky"), 1);
}
