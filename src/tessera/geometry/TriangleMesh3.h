#pragma once

#include <tessera/geometry/TriangleMesh.h>

namespace tessera::geometry {

// The three-dimensional triangle list the mesh conversions create; it adds nothing to its base.
template <typename T>
class TriangleMesh3 : public TriangleMesh<T, 3> {
public:
    TriangleMesh3() = default;
};

extern template class TriangleMesh3<float>;

} // namespace tessera::geometry
