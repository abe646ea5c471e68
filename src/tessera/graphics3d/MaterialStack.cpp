#include <tessera/graphics3d/MaterialStack.h>

#include <tessera/graphics3d/Material.h>

namespace tessera::graphics3d {

void MaterialStack::set(Material* material)
{
    if (!material || material == current)
        return;
    // Applied first: a material refused (a colour material in a core-profile context) leaves the stack
    // saying what GL holds.
    material->apply();
    current = material;
}

// Only the pointer is forgotten; the GL state the material sent stays.
void MaterialStack::remove(const Material* material)
{
    if (current == material)
        current = nullptr;
}

} // namespace tessera::graphics3d
