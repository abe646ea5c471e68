/*
 * Stores a shader, a material and textures through setters and hands them to the current context's
 * stacks when apply() runs, so a change has no effect on the context before the next apply().
 */
#include <tessera/graphics3d/Appearance.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Material.h>
#include <tessera/graphics3d/Shader.h>
#include <tessera/graphics3d/Texture.h>

namespace tessera::graphics3d {

Appearance::Appearance() = default;
Appearance::~Appearance() = default;

void Appearance::apply()
{
    // Without a current context the call does nothing.
    Context* context = Context::current();
    if (!context)
        return;
    if (shader)
        context->shaderStack.set(shader);
    if (material)
        context->materialStack.set(material);
    // An empty unit is skipped, so a texture set there earlier stays in place.
    for (int unit = 0; unit < TEXTURE_UNITS; ++unit)
        if (textures[unit])
            context->textureStack.set(unit, textures[unit]);
}

Texture* Appearance::getTexture(int unit) const
{
    return unit >= 0 && unit < TEXTURE_UNITS ? textures[unit].get() : nullptr;
}

void Appearance::setMaterial(Material* newMaterial)
{
    material = newMaterial;
}

void Appearance::setTexture(int unit, Texture* texture)
{
    if (unit >= 0 && unit < TEXTURE_UNITS)
        textures[unit] = texture;
}

void Appearance::setShader(Shader* newShader)
{
    shader = newShader;
}

} // namespace tessera::graphics3d
