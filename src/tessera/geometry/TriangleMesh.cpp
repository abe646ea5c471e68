/*
 * Emits the single instantiation that the header's extern template declaration relies on.
 */
#include <tessera/geometry/TriangleMesh.h>

namespace tessera::geometry {

template class TriangleMesh<float, 3>;

} // namespace tessera::geometry
