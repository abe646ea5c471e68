#pragma once

#include <tessera/container/Array.h>
#include <tessera/math/Vector.h>
#include <tessera/object/Object.h>

#include <cstddef>

namespace tessera::geometry {

// A plain triangle list in main memory: a vertex array and three indices per triangle, for geometric work
// away from the graphics card.
template <typename T, std::size_t N>
class TriangleMesh : public Object {
    TESSERA_CLASS(Object, "TriangleMesh")

public:
    TriangleMesh() = default;

    // Appends one triangle to the index list.
    void addTriangle(unsigned a, unsigned b, unsigned c)
    {
        std::uint32_t at = indices.getCount();
        indices.setSize(at + 3);
        indices[at] = a;
        indices[at + 1] = b;
        indices[at + 2] = c;
    }
    // Triangles held: a third of the indices.
    std::uint32_t getTriangleCount() const { return indices.getCount() / 3; }

    // The corners.
    Array<Vector<T, N>> vertices;
    // Three vertex indices per triangle.
    Array<unsigned> indices;
};

extern template class TriangleMesh<float, 3>;

} // namespace tessera::geometry
