/*
 * Draws with a cube map through the fixed-function pipeline by adding texture state on top of
 * FixedShader's. The same sequence exists twice, issued directly by bind and unbind or stored in a
 * CommandList by the record methods, so a change to one belongs in the other.
 */
#include "CubeTextureShader.h"

#include <tessera/graphics3d/CommandList.h>

#include <GL/glew.h>

namespace tessera::demo {

namespace {

void selectUnitZero()
{
    if (glActiveTextureARB)
        glActiveTextureARB(GL_TEXTURE0);
}

} // namespace

CubeTextureShader::CubeTextureShader(int flags) : FixedShader(flags)
{
    setArrayMask(ARRAY_MASK);
}

CubeTextureShader::~CubeTextureShader()
{
    leaveShaderStack();
}

void CubeTextureShader::bind()
{
    FixedShader::bind();
    selectUnitZero();
    glEnable(GL_TEXTURE_CUBE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void CubeTextureShader::unbind()
{
    // Unit 0 is selected again because drawing may have left another unit active, and glDisable
    // acts on the active unit.
    selectUnitZero();
    glDisable(GL_TEXTURE_CUBE_MAP);
    FixedShader::unbind();
}

void CubeTextureShader::recordBind(graphics3d::CommandList& list)
{
    FixedShader::recordBind(list);
    list.record(glActiveTextureARB, GLenum(GL_TEXTURE0));
    list.record(glEnable, GLenum(GL_TEXTURE_CUBE_MAP));
    list.record(glTexEnvi, GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_MODULATE));
}

void CubeTextureShader::recordUnbind(graphics3d::CommandList& list)
{
    list.record(glActiveTextureARB, GLenum(GL_TEXTURE0));
    list.record(glDisable, GLenum(GL_TEXTURE_CUBE_MAP));
    FixedShader::recordUnbind(list);
}

} // namespace tessera::demo
