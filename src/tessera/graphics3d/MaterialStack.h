#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Material;

// The material now applied; not counted (a material clears itself from here when it is destroyed).
// A material that refuses to apply (a ColourMaterial in a core-profile context) does not become current.
class MaterialStack : public Object {
    TESSERA_CLASS(Object, "MaterialStack")

public:
    // Makes the material current, applying it when it differs from the current one.
    void set(Material* material);
    // Forgets the material if it is current.
    void remove(const Material* material);

    // The current material (not counted), or null.
    Material* current = nullptr;
};

} // namespace tessera::graphics3d
