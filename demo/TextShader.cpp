/*
 * Turns 2-D texturing on unit 0 on and off around fixed-function drawing, either directly or by
 * recording the calls into a command list. The base class binds first and unbinds last, so the
 * texture state is nested inside its own.
 */
#include "TextShader.h"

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

TextShader::TextShader() : FixedShader(0)
{
    setArrayMask(ARRAY_MASK);
}

TextShader::~TextShader()
{
    // Done here because, once the base destructor runs, virtual calls no longer reach this class's
    // unbind.
    leaveShaderStack();
}

void TextShader::bind()
{
    FixedShader::bind();
    selectUnitZero();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TextShader::unbind()
{
    selectUnitZero();
    glDisable(GL_TEXTURE_2D);
    FixedShader::unbind();
}

void TextShader::recordBind(graphics3d::CommandList& list)
{
    FixedShader::recordBind(list);
    list.record(glActiveTextureARB, GLenum(GL_TEXTURE0));
    list.record(glEnable, GLenum(GL_TEXTURE_2D));
    list.record(glTexEnvi, GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_MODULATE));
}

void TextShader::recordUnbind(graphics3d::CommandList& list)
{
    list.record(glActiveTextureARB, GLenum(GL_TEXTURE0));
    list.record(glDisable, GLenum(GL_TEXTURE_2D));
    FixedShader::recordUnbind(list);
}

} // namespace tessera::demo
