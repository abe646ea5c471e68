#pragma once

#include <tessera/graphics3d/Mesh.h>
#include <tessera/graphics3d/VertexBuffer.h>

namespace tessera::graphics3d {

// A non-indexed mesh of up to 16 vertex streams. The range first .. last - 1 counts vertices here and
// indices in an IndexMesh; first = last means the whole mesh.
class VertexMesh : public Mesh {
    TESSERA_CLASS(Mesh, "VertexMesh")

public:
    static constexpr unsigned MAXIMUM_BUFFERS = 16;

    VertexMesh() = default;
    ~VertexMesh() override;

    // Stores buffer (counted; null clears the slot) in slot 0-15 and recomputes the summary fields.
    void setBuffer(VertexBuffer* buffer, unsigned slot);
    VertexBuffer* getBuffer(unsigned slot) const { return slot < MAXIMUM_BUFFERS ? buffers[slot].get() : nullptr; }
    void setRange(unsigned newFirst, unsigned newLast)
    {
        first = newFirst;
        last = newLast;
    }

    unsigned getBufferCount() const { return bufferCount; }
    unsigned getVertexCount() const { return vertexCount; }
    unsigned getAvailable() const { return available; }
    unsigned getFirst() const { return first; }
    unsigned getLast() const { return last; }

    void draw() override;
    geometry::TriangleMesh3<float>* toTriangleMesh() override;
    bool computeBounds(Bounds& out) override;

protected:
    // The first attached buffer feeding the position array, and its first position component.
    struct Positions {
        VertexBuffer* buffer = nullptr;
        const VertexFormat::Component* component = nullptr;
    };

    // The mesh's range (first .. last, or everything when they are equal) cut to the count elements there
    // are, so that no draw or conversion reads past the data; empty when first lies beyond them.
    struct Range {
        unsigned from;
        unsigned to;
    };
    Range rangeWithin(unsigned count) const;

    void bindBuffers();
    Positions findPositions() const;
    // Converts vertices from .. to - 1 of the locked position buffer into mesh's vertex array.
    static void convertPositions(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                                 geometry::TriangleMesh3<float>& mesh);
    static bool scanBounds(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                           Bounds& out);

    Pointer<VertexBuffer> buffers[MAXIMUM_BUFFERS];
    unsigned bufferCount = 0;
    unsigned vertexCount = 0;
    unsigned available = 0;
    unsigned first = 0;
    unsigned last = 0;
};

} // namespace tessera::graphics3d
