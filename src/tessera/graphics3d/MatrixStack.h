#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::graphics3d {

// The GL matrix mode last selected through this context, so that selecting it again costs no GL call.
// The matrix stacks are the fixed pipeline's: in a core-profile context every operation throws
// UnsupportedFeatureException before it reaches GL (a program takes its matrices as uniforms).
class MatrixStack : public Object {
    TESSERA_CLASS(Object, "MatrixStack")

public:
    // Selects the GL matrix mode when it differs from the cached one.
    void setMode(std::uint32_t newMode);
    // Loads a row-major matrix into the current GL matrix; always reaches GL.
    void load(const float m[16]) { loadRowMajor(m); }

    // The transposing load, or a transposed copy where the driver lacks it.
    static void loadRowMajor(const float m[16]);

    // The matrix mode last selected.
    std::uint32_t mode = 0;
};

} // namespace tessera::graphics3d
