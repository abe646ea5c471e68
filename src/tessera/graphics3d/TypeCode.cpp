/*
 * Maps scalar types to OpenGL type constants in a single switch. isKnownScalarType asks the same
 * switch, so the two cannot disagree.
 */
#include <tessera/graphics3d/TypeCode.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

unsigned glTypeOf(int scalarType)
{
    switch (scalarType) {
    case SCALAR_INT8:
        return GL_BYTE;
    case SCALAR_INT16:
        return GL_SHORT;
    case SCALAR_INT32:
        return GL_INT;
    case SCALAR_UINT8:
        return GL_UNSIGNED_BYTE;
    case SCALAR_UINT16:
        return GL_UNSIGNED_SHORT;
    case SCALAR_UINT32:
        return GL_UNSIGNED_INT;
    case SCALAR_FLOAT32:
        return GL_FLOAT;
    case SCALAR_FLOAT64:
        return GL_DOUBLE;
    default:
        // None of the GL constants above is 0, so 0 can mean unknown.
        return 0;
    }
}

bool isKnownScalarType(int scalarType)
{
    return glTypeOf(scalarType) != 0;
}

} // namespace tessera::graphics3d
