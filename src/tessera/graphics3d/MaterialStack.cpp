/*
 * Remembers the last applied material, so that setting it again costs no apply.
 */
#include <tessera/graphics3d/MaterialStack.h>

#include <tessera/graphics3d/Material.h>

namespace tessera::graphics3d {

void MaterialStack::set(Material* material)
{
    if (!material || material == current)
        return;
    current = material;
    material->apply();
}

// Only the pointer is forgotten; the GL state the material sent stays.
void MaterialStack::remove(const Material* material)
{
    if (current == material)
        current = nullptr;
}

} // namespace tessera::graphics3d
