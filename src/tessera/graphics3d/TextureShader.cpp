#include <tessera/graphics3d/TextureShader.h>

#include <tessera/graphics3d/CommandList.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

TextureShader::TextureShader(int flags) : FixedShader(flags)
{
    setArrayMask(ARRAY_MASK);
}

TextureShader::~TextureShader()
{
    leaveShaderStack();
}

// The texture stack selects units as it binds and caches no active unit, so selecting unit 0 here
// leaves it nothing to correct.
void TextureShader::bind()
{
    FixedShader::bind();
    if (glActiveTexture)
        glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void TextureShader::unbind()
{
    if (glActiveTexture)
        glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    FixedShader::unbind();
}

void TextureShader::recordBind(CommandList& list)
{
    FixedShader::recordBind(list);
    list.record(glActiveTexture, GLenum(GL_TEXTURE0));
    list.record(glEnable, GLenum(GL_TEXTURE_2D));
    list.record(glTexEnvi, GLenum(GL_TEXTURE_ENV), GLenum(GL_TEXTURE_ENV_MODE), GLint(GL_MODULATE));
}

void TextureShader::recordUnbind(CommandList& list)
{
    list.record(glActiveTexture, GLenum(GL_TEXTURE0));
    list.record(glDisable, GLenum(GL_TEXTURE_2D));
    FixedShader::recordUnbind(list);
}

} // namespace tessera::graphics3d
