#pragma once

#include <tessera/math/Matrix4.h>
#include <tessera/math/Vector3.h>

namespace tessera {

// Process-wide constants, written only during static initialisation.
const Matrix4<float>& identityMatrix();
const Vector3<float>& zeroVector();

} // namespace tessera
