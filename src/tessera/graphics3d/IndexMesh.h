#pragma once

#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/VertexMesh.h>

namespace tessera::graphics3d {

// A mesh drawn through an index stream; without an index buffer it draws nothing.
class IndexMesh : public VertexMesh {
    TESSERA_CLASS(VertexMesh, "IndexMesh")

public:
    IndexMesh() = default;
    ~IndexMesh() override;

    // Holds the index buffer (retained).
    void setIndices(IndexBuffer* buffer) { indices = buffer; }
    // The index buffer, or null.
    IndexBuffer* getIndices() const { return indices; }

    // Binds the vertex buffers and the indices, applies the appearance and draws the indexed range.
    void draw() override;
    geometry::TriangleMesh3<float>* toTriangleMesh() override;
    bool computeBounds(Bounds& out) override;

private:
    Pointer<IndexBuffer> indices;
};

} // namespace tessera::graphics3d
