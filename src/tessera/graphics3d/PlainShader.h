#pragma once

#include <tessera/graphics3d/FixedShader.h>

namespace tessera::graphics3d {

// The fixed-function shader models draw with by default: positions and normals.
class PlainShader : public FixedShader {
    TESSERA_CLASS(FixedShader, "PlainShader")

public:
    explicit PlainShader(int flags);
};

} // namespace tessera::graphics3d
