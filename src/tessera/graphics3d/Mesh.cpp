/*
 * Keeps a mesh's appearance in a counted pointer; null leaves the mesh without one.
 */
#include <tessera/graphics3d/Mesh.h>

#include <tessera/graphics3d/Appearance.h>

namespace tessera::graphics3d {

Mesh::~Mesh() = default;

void Mesh::setAppearance(Appearance* newAppearance)
{
    appearance = newAppearance;
}

} // namespace tessera::graphics3d
