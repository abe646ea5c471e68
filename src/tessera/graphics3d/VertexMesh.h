#pragma once

#include <tessera/graphics3d/Mesh.h>
#include <tessera/graphics3d/VertexBuffer.h>

namespace tessera::graphics3d {

// A non-indexed mesh of up to 16 vertex streams. The range first .. last - 1 counts vertices here and
// indices in an IndexMesh; first = last means the whole mesh.
//
// In a core-profile context meshes draw with a GLSL program (a ProgrammableShader in the appearance) from
// buffer objects: the buffers feed the generic attributes of the render context's vertex array object
// (locations in Binding.h) instead of client arrays. Buffers in client memory, and fixed shaders, throw
// UnsupportedFeatureException there.
class VertexMesh : public Mesh {
    TESSERA_CLASS(Mesh, "VertexMesh")

public:
    // Vertex buffer slots.
    static constexpr unsigned MAXIMUM_BUFFERS = 16;

    VertexMesh() = default;
    ~VertexMesh() override;

    // Stores buffer (counted; null clears the slot) in slot 0-15 and recomputes the summary fields.
    void setBuffer(VertexBuffer* buffer, unsigned slot);
    // The buffer of a slot, or null.
    VertexBuffer* getBuffer(unsigned slot) const { return slot < MAXIMUM_BUFFERS ? buffers[slot].get() : nullptr; }
    // Draws vertices (or indices) first to last - 1; equal values draw them all.
    void setRange(unsigned newFirst, unsigned newLast)
    {
        first = newFirst;
        last = newLast;
    }

    // One past the last slot holding a buffer.
    unsigned getBufferCount() const { return bufferCount; }
    // The smallest vertex count of the buffers.
    unsigned getVertexCount() const { return vertexCount; }
    // The binding bits of all buffers.
    unsigned getAvailable() const { return available; }
    // Start of the range.
    unsigned getFirst() const { return first; }
    // End of the range.
    unsigned getLast() const { return last; }

    // Binds the buffers, applies the appearance and draws the range (all vertices when it is empty).
    void draw() override;
    geometry::TriangleMesh3<float>* toTriangleMesh() override;
    bool computeBounds(Bounds& out) override;

protected:
    // The first attached buffer feeding the position array, and its first position component.
    struct Positions {
        // The buffer holding positions.
        VertexBuffer* buffer = nullptr;
        // Its position component.
        const VertexFormat::Component* component = nullptr;
    };

    // The mesh's range (first .. last, or everything when they are equal) cut to the count elements there
    // are, so that no draw or conversion reads past the data; empty when first lies beyond them.
    struct Range {
        // First vertex.
        unsigned from;
        // One past the last vertex.
        unsigned to;
    };
    // The range clipped to count vertices.
    Range rangeWithin(unsigned count) const;

    // Binds every attached buffer's arrays.
    void bindBuffers();
    // The first buffer and component holding positions; nulls when there are none.
    Positions findPositions() const;
    // Converts vertices from .. to - 1 of the locked position buffer into mesh's vertex array.
    static void convertPositions(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                                 geometry::TriangleMesh3<float>& mesh);
    // Fills out with the box around vertices from .. to - 1; false for an unsupported position type.
    static bool scanBounds(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                           Bounds& out);

    // The vertex buffers, by slot.
    Pointer<VertexBuffer> buffers[MAXIMUM_BUFFERS];
    // One past the last slot holding a buffer.
    unsigned bufferCount = 0;
    // The smallest vertex count of the buffers.
    unsigned vertexCount = 0;
    // The binding bits of all buffers.
    unsigned available = 0;
    // Start of the range.
    unsigned first = 0;
    // End of the range; equal to first for everything.
    unsigned last = 0;
};

} // namespace tessera::graphics3d
