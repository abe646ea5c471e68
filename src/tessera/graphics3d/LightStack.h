#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Light;

// The light of each of the eight GL light slots; not counted (a light clears itself when destroyed).
// Lights are the fixed pipeline's: in a core-profile context set throws UnsupportedFeatureException
// before it changes anything.
class LightStack : public Object {
    TESSERA_CLASS(Object, "LightStack")

public:
    // GL light slots.
    static constexpr int SLOTS = 8;

    // Null is not a request to clear and is ignored, as are slots outside 0-7.
    // Enables the slot's GL light when it was empty, then applies the light.
    void set(int index, Light* light);
    // Empties and disables every slot that holds the light.
    void remove(const Light* light);

    // The light of each slot (not counted), or null.
    Light* lights[SLOTS] = {};
};

} // namespace tessera::graphics3d
