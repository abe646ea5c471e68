#pragma once

#include <tessera/container/Array.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/VertexFormat.h>
#include <tessera/math/Vector3.h>
#include <tessera/math/Vector4.h>
#include <tessera/object/Object.h>
#include <tessera/object/Pointer.h>

namespace tessera::graphics3d {

class VertexMesh;

// Collects vertices with all four attributes and an optional index list in main memory, and packs them
// into a static vertex buffer (and a 32-bit index buffer) of a drawable mesh. build() creates OpenGL
// objects: it runs on the thread whose OpenGL context is current.
class MeshBuilder : public Object {
    TESSERA_CLASS(Object, "MeshBuilder")

public:
    // The attributes a built buffer can hold: the binding bits of position, normal, colour and the texture
    // coordinates of unit 0.
    static constexpr unsigned ATTRIBUTE_MASK = 0x1015;

    // A vertex made by growing the array has a zero colour; its other fields are unset.
    struct Vertex {
        // x, y, z.
        Vector3<float> position;
        // The normal.
        Vector3<float> normal;
        // Red, green, blue, alpha; alpha does not reach the buffer.
        Vector4<float> colour = Vector4<float>(0.0f, 0.0f, 0.0f, 0.0f);
        // s and t for texture unit 0.
        float texCoord[2];
    };

    MeshBuilder();
    ~MeshBuilder() override;

    // Back to the state of a new builder: triangles, attributes 0x1, no vertices or indices.
    void reset();
    // Keeps the flags of ATTRIBUTE_MASK and lays the format out in the order position, normal, colour,
    // texture coordinates.
    void setAttributes(unsigned flags);
    // A new IndexMesh (or a VertexMesh without indices), or null when there are no vertices or the vertex
    // buffer cannot be made. The lists are kept.
    VertexMesh* build();

    unsigned primitive = 4; // GL_TRIANGLES
    // Given to the built mesh.
    Pointer<Appearance> appearance;
    // The attributes the built buffer holds (binding bits).
    unsigned attributes = 0;
    // The layout derived from the attributes.
    VertexFormat format;
    // A template vertex for callers; build() does not read it.
    Vertex current;
    // The index list; appended to by the caller.
    Array<unsigned> indices;
    // The vertex list; appended to by the caller.
    Array<Vertex> vertices;
    // The largest index appended so far, kept by callers; build() does not read it.
    unsigned maxIndex = 0;

private:
    void packVertices(unsigned char* out) const;
};

} // namespace tessera::graphics3d
