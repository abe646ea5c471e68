/*
 * Narrows the fixed-function shader's array mask to positions and normals.
 */
#include <tessera/graphics3d/PlainShader.h>

#include <tessera/graphics3d/Binding.h>

namespace tessera::graphics3d {

PlainShader::PlainShader(int flags) : FixedShader(flags)
{
    arrayMask = BINDING_POSITION | BINDING_NORMAL;
}

} // namespace tessera::graphics3d
