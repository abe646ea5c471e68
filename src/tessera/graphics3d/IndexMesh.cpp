/*
 * Draws a mesh through its index buffer, and reads the same buffers back on the CPU to make a
 * triangle list or a bounding box. Drawing binds the vertices, then the indices, applies the
 * appearance and ends in one glDrawElements over the range kept within the index count. Conversion
 * copies the positions of the whole vertex buffer before it adds triangles, so indices can be used
 * unchanged. The vertex and index buffers are locked one after the other, not both at once.
 */
#include <tessera/graphics3d/IndexMesh.h>

#include <tessera/geometry/TriangleMesh3.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>

#include <cstdint>
#include <cstring>

namespace tessera::graphics3d {

namespace {

unsigned readIndex(const unsigned char* indices, unsigned elementSize, unsigned i)
{
    switch (elementSize) {
    case 1:
        return indices[i];
    case 2: {
        std::uint16_t value;
        std::memcpy(&value, indices + 2 * std::size_t(i), 2);
        return value;
    }
    // Size 4: IndexBuffer::create refuses sizes other than 1, 2 and 4.
    default: {
        std::uint32_t value;
        std::memcpy(&value, indices + 4 * std::size_t(i), 4);
        return value;
    }
    }
}

// Triangles of a primitive over indices from .. to - 1.
void addIndexedTriangles(unsigned primitive, const unsigned char* indices, unsigned elementSize, unsigned from,
                         unsigned to, geometry::TriangleMesh3<float>& mesh)
{
    auto at = [&](unsigned i) { return readIndex(indices, elementSize, i); };
    switch (primitive) {
    case Mesh::PRIMITIVE_TRIANGLES:
        // Leftover indices are dropped: from 0 to 8, triangles start at 0 and 3 only.
        for (unsigned i = from; i + 3 <= to; i += 3)
            mesh.addTriangle(at(i), at(i + 1), at(i + 2));
        break;
    case Mesh::PRIMITIVE_TRIANGLE_STRIP: {
        // The caller passes only ranges with to above from, so the unsigned difference cannot
        // wrap.
        if (to - from < 3)
            break;
        unsigned a = at(from);
        unsigned b = at(from + 1);
        // Triangles with a repeated index are the joints between strips: skipped.
        for (unsigned i = from + 2, s = 0; i < to; ++i, ++s) {
            unsigned c = at(i);
            if (a != b && b != c && a != c)
                mesh.addTriangle(a, b, c);
            // Replacing a and b in turn keeps the winding: indices 0 1 2 3 4 give (0,1,2),
            // (2,1,3), (2,3,4). Skipped joints still advance s, so the alternation holds across
            // them.
            if (s % 2 == 0)
                a = c;
            else
                b = c;
        }
        break;
    }
    case Mesh::PRIMITIVE_TRIANGLE_FAN: {
        if (to - from < 3)
            break;
        unsigned f = at(from);
        unsigned a = at(from + 1);
        // Indices 0 1 2 3 give (0,1,2) and (0,2,3).
        for (unsigned i = from + 2; i < to; ++i) {
            unsigned b = at(i);
            mesh.addTriangle(f, a, b);
            a = b;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

IndexMesh::~IndexMesh() = default;

void IndexMesh::draw()
{
    Context* context = Context::current();
    if (!indices || !context)
        return;
    // A core-profile context draws indices from buffer objects only.
    if (indices->getBufferId() == 0)
        Context::requireFixedPipeline("An index buffer in client memory");
    bindBuffers();

    BufferFunctions gl = BufferFunctions::forIndices();
    const unsigned char* base = nullptr;
    if (indices->getBufferId() != 0) {
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->getBufferId());
    } else {
        // While a buffer object is bound, glDrawElements takes its pointer as an offset into it,
        // so a client address needs binding 0.
        if (gl.present())
            gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        base = static_cast<const unsigned char*>(indices->getData());
    }
    context->indexPointer = base;
    context->indexType = indices->getGlType();
    context->indexSize = int(indices->getElementSize());

    if (appearance)
        appearance->apply();

    auto* pointer = static_cast<const unsigned char*>(context->indexPointer);
    // A range reaching past the indices would make the driver read past the index data.
    Range range = rangeWithin(indices->getCount());
    // For a buffer object the base is null and the sum is a byte offset: from 6 with 2-byte
    // indices gives 12.
    if (range.from < range.to)
        glDrawElements(primitive, GLsizei(range.to - range.from), context->indexType,
                       pointer + std::size_t(range.from) * unsigned(context->indexSize));
}

geometry::TriangleMesh3<float>* IndexMesh::toTriangleMesh()
{
    if (!indices)
        return nullptr;
    Positions positions = findPositions();
    if (!positions.component)
        return nullptr;
    auto* data = static_cast<const unsigned char*>(positions.buffer->lock(LOCK_READ));
    if (!data)
        return nullptr;
    auto* mesh = new geometry::TriangleMesh3<float>();
    convertPositions(positions, data, 0, positions.buffer->getVertexCount(), *mesh);
    positions.buffer->unlock();

    auto* indexData = static_cast<const unsigned char*>(indices->lock(LOCK_READ));
    if (!indexData) {
        mesh->release();
        return nullptr;
    }
    // An empty range still returns a mesh, with positions and no triangles.
    Range range = rangeWithin(indices->getCount());
    if (range.to > range.from)
        addIndexedTriangles(primitive, indexData, indices->getElementSize(), range.from, range.to, *mesh);
    indices->unlock();
    return mesh;
}

bool IndexMesh::computeBounds(Bounds& out)
{
    // The indices are not consulted: vertices that no index names count too, and no index buffer
    // is needed.
    Positions positions = findPositions();
    if (!positions.component)
        return false;
    auto* data = static_cast<const unsigned char*>(positions.buffer->lock(LOCK_READ));
    if (!data)
        return false;
    bool found = scanBounds(positions, data, 0, positions.buffer->getVertexCount(), out);
    positions.buffer->unlock();
    return found;
}

} // namespace tessera::graphics3d
