/*
 * Provides the float instantiation that the header declares extern for its includers.
 */
#include <tessera/geometry/TriangleMesh3.h>

namespace tessera::geometry {

template class TriangleMesh3<float>;

} // namespace tessera::geometry
