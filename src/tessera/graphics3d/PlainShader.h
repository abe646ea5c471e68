#pragma once

#include <tessera/graphics3d/FixedShader.h>

namespace tessera::graphics3d {

// The fixed-function shader models draw with by default: positions and normals.
class PlainShader : public FixedShader {
    TESSERA_CLASS(FixedShader, "PlainShader")

public:
    // A fixed-function shader with the flags of FixedShader that consumes positions and normals (mask 0x5).
    explicit PlainShader(int flags);
};

} // namespace tessera::graphics3d
