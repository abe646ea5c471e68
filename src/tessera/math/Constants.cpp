/*
 * Hands out references to function-local statics, each initialised no later than its first call,
 * so other static initialisers may use them.
 */
#include <tessera/math/Constants.h>

namespace tessera {

const Matrix4<float>& identityMatrix()
{
    static const Matrix4<float> identity = Matrix4<float>::identity();
    return identity;
}

const Vector3<float>& zeroVector()
{
    static const Vector3<float> zero(0.0f, 0.0f, 0.0f);
    return zero;
}

} // namespace tessera
