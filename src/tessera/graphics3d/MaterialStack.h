#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Material;

// The material now applied; not counted (a material clears itself from here when it is destroyed).
class MaterialStack : public Object {
    TESSERA_CLASS(Object, "MaterialStack")

public:
    void set(Material* material);
    void remove(const Material* material);

    Material* current = nullptr;
};

} // namespace tessera::graphics3d
