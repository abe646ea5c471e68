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

    void setIndices(IndexBuffer* buffer) { indices = buffer; }
    IndexBuffer* getIndices() const { return indices; }

    void draw() override;
    geometry::TriangleMesh3<float>* toTriangleMesh() override;
    bool computeBounds(Bounds& out) override;

private:
    Pointer<IndexBuffer> indices;
};

} // namespace tessera::graphics3d
