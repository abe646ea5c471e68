/*
 * Wraps a GL texture object, reading its format and level count back from GL and sending it the
 * sampling state. The constructor leaves the texture bound on unit 0 and brings the current
 * context's texture stack in line with that. The destructor clears the stack's entries before it
 * deletes the object.
 */
#include <tessera/graphics3d/Texture.h>

#include <tessera/graphics3d/Context.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

namespace {

graphics::PixelFormat formatOfInternal(GLint internal)
{
    // TextureUpload sends INDEX8 images with internal format 1, so 1 maps back to INDEX8; a format
    // without a case, such as GL_RGB5, gives FORMAT_NONE.
    switch (internal) {
    case 1:
        return graphics::INDEX8;
    case GL_RGB8:
        return graphics::RGB8;
    case GL_RGBA8:
        return graphics::RGBA8;
    default:
        return graphics::FORMAT_NONE;
    }
}

// Level parameters of a cube map live on its faces, not on the cube target.
GLenum levelTarget(GLenum target)
{
    return target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
}

GLenum bindingOf(GLenum target)
{
    return target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D;
}

} // namespace

Texture::Texture(std::uint32_t glName, std::uint32_t target)
    : magFilter(GL_NEAREST), minFilter(GL_NEAREST), wrapS(GL_REPEAT), wrapT(GL_REPEAT), wrapR(GL_REPEAT),
      glName(glName), target(target)
{
    if (glActiveTexture)
        glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, glName);
    GLint internal = 0;
    // Reads whatever is bound to the target on the active unit, so the bind has to come first.
    glGetTexLevelParameteriv(levelTarget(target), 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    format = formatOfInternal(internal);
    GLint maxLevel = 0;
    glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    // Levels count from 0, so a maximum level of 3 gives 4; GL's default of 1000 gives 1001,
    // whatever number of images was uploaded.
    levelCount = maxLevel + 1;
    sendSampling();
    glTexParameterf(target, GL_TEXTURE_MIN_LOD, minLod);
    glTexParameterf(target, GL_TEXTURE_MAX_LOD, maxLod);
    if (Context* context = Context::current()) {
        // The unit-0 entry may only claim this texture when the unit's recorded target is this texture's;
        // otherwise the next set must reach GL to move the enabled target along.
        TextureStack& stack = context->textureStack;
        stack.textures[0] = stack.targets[0] == target ? this : nullptr;
    }
}

Texture::~Texture()
{
    if (Context* context = Context::current()) {
        // The stack holds plain pointers: an entry left behind would dangle, and a later texture
        // at the same address would pass for already bound.
        context->textureStack.remove(this);
        glDeleteTextures(1, &glName);
    }
}

void Texture::sendSampling()
{
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    glTexParameteri(target, GL_TEXTURE_WRAP_R, static_cast<GLint>(wrapR));
}

void Texture::setFilters(std::uint32_t newMinFilter, std::uint32_t newMagFilter)
{
    minFilter = newMinFilter;
    magFilter = newMagFilter;
    GLint previous = 0;
    // Restoring this binding afterwards keeps the texture stack's record of the active unit true.
    glGetIntegerv(bindingOf(target), &previous);
    glBindTexture(target, glName);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glBindTexture(target, static_cast<GLuint>(previous));
}

std::int64_t Texture::powerOfTwo(std::int64_t side)
{
    Context::current();
    std::int64_t p = 1;
    while (side > 1) {
        // Halves rounding up: 5 goes to 3, 2, 1 while p reaches 8; rounding down would end at 4.
        side = (side + (side & 1)) / 2;
        p *= 2;
    }
    return p;
}

} // namespace tessera::graphics3d
