#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::graphics3d {

class Constant;

// Program constants of a shader. Nothing adds constants yet, so every list stays empty.
class ConstantList : public Object {
    TESSERA_CLASS(Object, "ConstantList")

public:
    // Constants held (none in this system).
    std::uint32_t getCount() const { return constants.getCount(); }

private:
    Array<Constant*> constants;
};

} // namespace tessera::graphics3d
