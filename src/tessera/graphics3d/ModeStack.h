#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Mode;

// The raster mode now applied; not counted (a mode clears itself from here when it is destroyed).
class ModeStack : public Object {
    TESSERA_CLASS(Object, "ModeStack")

public:
    void set(Mode* mode);
    void remove(const Mode* mode);

    Mode* current = nullptr;
};

} // namespace tessera::graphics3d
