/*
 * Turns vertex and index lists filled by the caller into a static mesh. setAttributes derives the
 * vertex format from the flags, and packVertices writes each vertex in that same order, so the two
 * must change together. build creates and fills the buffers, hands them to a new mesh and drops
 * its own references to them.
 */
#include <tessera/graphics3d/MeshBuilder.h>

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/TypeCode.h>

#include <cstring>

namespace tessera::graphics3d {

namespace {

// Returns the position just behind the copied floats, so that the next attribute follows without
// padding.
unsigned char* put(unsigned char* out, const float* values, unsigned n)
{
    std::memcpy(out, values, n * sizeof(float));
    return out + n * sizeof(float);
}

} // namespace

MeshBuilder::MeshBuilder()
{
    reset();
}

MeshBuilder::~MeshBuilder() = default;

void MeshBuilder::reset()
{
    primitive = Mesh::PRIMITIVE_TRIANGLES;
    current.position = Vector3<float>(0.0f, 0.0f, 0.0f);
    current.normal = Vector3<float>(1.0f, 0.0f, 0.0f);
    current.colour.x = current.colour.y = current.colour.z = 1.0f;
    current.texCoord[0] = current.texCoord[1] = 0.0f;
    indices.clear();
    vertices.clear();
    maxIndex = 0;
    // Also rebuilds the format, leaving a single position of three floats.
    setAttributes(BINDING_POSITION);
}

void MeshBuilder::setAttributes(unsigned flags)
{
    attributes = flags & ATTRIBUTE_MASK;
    // Starts from an empty format, so that an earlier choice of attributes leaves nothing behind.
    format.clear();
    if (attributes & BINDING_POSITION)
        format.add(TYPE_FLOAT3, BINDING_POSITION);
    if (attributes & BINDING_NORMAL)
        format.add(TYPE_FLOAT3, BINDING_NORMAL);
    if (attributes & BINDING_COLOUR)
        format.add(TYPE_FLOAT3, BINDING_COLOUR);
    if (attributes & BINDING_TEXTURE_COORDINATES)
        format.add(TYPE_FLOAT2, BINDING_TEXTURE_COORDINATES);
}

// out needs room for every vertex: 24 bytes each with position and normal (6 floats), 44 with all
// four attributes (11 floats). Passing the address of x relies on x, y and z lying next to each
// other.
void MeshBuilder::packVertices(unsigned char* out) const
{
    for (const Vertex& vertex : vertices) {
        if (attributes & BINDING_POSITION)
            out = put(out, &vertex.position.x, 3);
        if (attributes & BINDING_NORMAL)
            out = put(out, &vertex.normal.x, 3);
        if (attributes & BINDING_COLOUR)
            out = put(out, vertex.colour.getData(), 3);
        if (attributes & BINDING_TEXTURE_COORDINATES)
            out = put(out, vertex.texCoord, 2);
    }
}

VertexMesh* MeshBuilder::build()
{
    if (vertices.getCount() == 0)
        return nullptr;
    VertexBuffer* buffer = VertexBuffer::create(format, vertices.getCount(), USAGE_STATIC);
    if (!buffer)
        return nullptr;
    auto* out = static_cast<unsigned char*>(buffer->lock(LOCK_REPLACE));
    if (!out) {
        // Gives back the reference from create, as no mesh has taken the buffer yet.
        buffer->release();
        return nullptr;
    }
    packVertices(out);
    buffer->unlock();

    VertexMesh* mesh = nullptr;
    // The index size of 4 bytes matches the unsigned elements that write copies from.
    IndexBuffer* indexBuffer =
        indices.getCount() == 0 ? nullptr : IndexBuffer::create(4, indices.getCount(), USAGE_STATIC);
    if (indexBuffer) {
        indexBuffer->write(0, indices.getElements(), indices.getCount());
        auto* indexMesh = new IndexMesh();
        indexMesh->setIndices(indexBuffer);
        // The mesh holds its own reference by now, so the one from create can go.
        indexBuffer->release();
        mesh = indexMesh;
    } else {
        mesh = new VertexMesh();
    }
    mesh->setBuffer(buffer, 0);
    buffer->release();
    mesh->setPrimitive(primitive);
    if (appearance)
        mesh->setAppearance(appearance);
    return mesh;
}

} // namespace tessera::graphics3d
