#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Mode;

// The raster mode now applied; not counted (a mode clears itself from here when it is destroyed).
class ModeStack : public Object {
    TESSERA_CLASS(Object, "ModeStack")

public:
    // Makes the mode current when it differs: the previous one's unapply, then its apply.
    void set(Mode* mode);
    // Forgets the mode if it is current.
    void remove(const Mode* mode);

    // The current mode (not counted), or null.
    Mode* current = nullptr;
};

} // namespace tessera::graphics3d
