#include <tessera/graphics3d/TextureStack.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Texture.h>

#include <tessera/graphics3d/GlSupport.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

TextureStack::TextureStack()
{
    for (std::uint32_t& target : targets)
        target = GL_TEXTURE_2D;
}

void TextureStack::set(int unit, Texture* texture)
{
    if (!texture || unit < 0 || unit >= UNITS || texture == textures[unit])
        return;
    // NOTE: without multitexture only unit 0 exists and is always the active one.
    if (!glActiveTexture && unit != 0)
        return;
    textures[unit] = texture;
    if (glActiveTexture)
        GL_CHECK(glActiveTexture(GL_TEXTURE0 + unit));
    std::uint32_t target = texture->getTarget();
    if (target != targets[unit]) {
        // A core-profile context samples whatever is bound: it has no enabled targets to move along.
        Context* context = Context::current();
        bool enables = !context || !context->isCoreProfile();
        if (enables && glIsEnabled(targets[unit])) {
            GL_CHECK(glDisable(targets[unit]));
            GL_CHECK(glEnable(target));
        }
        targets[unit] = target;
    }
    GL_CHECK(glBindTexture(target, texture->getGlName()));
}

void TextureStack::remove(const Texture* texture)
{
    for (Texture*& held : textures)
        if (held == texture)
            held = nullptr;
}

} // namespace tessera::graphics3d
