/*
 * Combines vertex buffers into a drawable mesh and reads their positions back on the CPU.
 * Attaching a buffer recomputes the shared vertex count and binding bits, which drawing then
 * relies on. Drawing binds the buffers, applies the appearance and issues the vertices in
 * sequence, without indices. The triangle copy and the bounds share another path: find the
 * position component, lock its buffer for reading, cut the mesh's range to that buffer, scan the
 * vertices and unlock.
 */
#include <tessera/graphics3d/VertexMesh.h>

#include <tessera/geometry/TriangleMesh3.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/Bounds.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/TypeCode.h>

#include <GL/glew.h>

#include <cstdint>
#include <cstring>

namespace tessera::graphics3d {

namespace {

template <typename S>
double load(const unsigned char* p)
{
    // Copying the bytes avoids a misaligned read, since an interleaved component can start at any
    // byte offset.
    S value;
    std::memcpy(&value, p, sizeof value);
    return double(value);
}

// A double holds every value of the listed types exactly, 32-bit integers included, so precision
// is lost only when callers narrow to float.
double readScalar(const unsigned char* p, int scalarType)
{
    switch (scalarType) {
    case SCALAR_INT8:
        return load<std::int8_t>(p);
    case SCALAR_INT16:
        return load<std::int16_t>(p);
    case SCALAR_INT32:
        return load<std::int32_t>(p);
    case SCALAR_UINT8:
        return load<std::uint8_t>(p);
    case SCALAR_UINT16:
        return load<std::uint16_t>(p);
    case SCALAR_UINT32:
        return load<std::uint32_t>(p);
    case SCALAR_FLOAT32:
        return load<float>(p);
    case SCALAR_FLOAT64:
        return load<double>(p);
    default:
        return 0.0;
    }
}

// The position codes whose bounds can be computed: three or four scalars of 8-bit or 32-bit integers,
// floats or doubles.
bool boundable(int typeCode)
{
    // Each code spells out its layout: 0x180328 is 3 scalars of type 0x28 (64-bit float) in 0x18 =
    // 24 bytes. The integer codes here are signed ones only.
    switch (typeCode) {
    case 0x30301:
    case 0x40401:
    case 0xC0304:
    case 0x100404:
    case 0xC0324:
    case 0x100424:
    case 0x180328:
    case 0x200428:
        return true;
    default:
        return false;
    }
}

// Triangles of a primitive over n consecutive vertices, relative to the first.
void addSequentialTriangles(unsigned primitive, unsigned n, geometry::TriangleMesh3<float>& mesh)
{
    // Leftover vertices that do not complete a triangle are ignored: 8 vertices as separate
    // triangles give 2. Primitives other than these three add nothing.
    switch (primitive) {
    case Mesh::PRIMITIVE_TRIANGLES:
        for (unsigned t = 0; t < n / 3; ++t)
            mesh.addTriangle(3 * t, 3 * t + 1, 3 * t + 2);
        break;
    case Mesh::PRIMITIVE_TRIANGLE_STRIP:
        // Odd triangles swap their first two corners so that all wind the same way: 5 vertices
        // give (0,1,2), (2,1,3), (2,3,4). Writing i + 2 < n instead of i < n - 2 keeps the
        // unsigned arithmetic from wrapping when n is below 2.
        for (unsigned i = 0; i + 2 < n; ++i) {
            if (i % 2 == 0)
                mesh.addTriangle(i, i + 1, i + 2);
            else
                mesh.addTriangle(i + 1, i, i + 2);
        }
        break;
    case Mesh::PRIMITIVE_TRIANGLE_FAN:
        for (unsigned i = 2; i < n; ++i)
            mesh.addTriangle(0, i - 1, i);
        break;
    default:
        break;
    }
}

} // namespace

VertexMesh::~VertexMesh() = default;

// The totals are rebuilt from all slots on each call, because replacing or clearing a buffer can
// raise the vertex count or remove binding bits. Buffers of 100 and 60 vertices give 60, the
// number both can supply.
void VertexMesh::setBuffer(VertexBuffer* buffer, unsigned slot)
{
    if (slot >= MAXIMUM_BUFFERS)
        return;
    buffers[slot] = buffer;
    bufferCount = 0;
    vertexCount = 0;
    available = 0;
    for (unsigned i = 0; i < MAXIMUM_BUFFERS; ++i) {
        VertexBuffer* attached = buffers[i];
        if (!attached)
            continue;
        // This is the highest occupied slot plus one, not the number of buffers: slots 0 and 2 in
        // use give 3. Loops up to bufferCount must therefore skip empty slots.
        bufferCount = i + 1;
        available |= attached->getAvailable();
        if (vertexCount == 0 || attached->getVertexCount() < vertexCount)
            vertexCount = attached->getVertexCount();
    }
}

void VertexMesh::bindBuffers()
{
    if (Context* context = Context::current())
        context->bindVertexArray();
    // Where two buffers feed the same array, the higher slot wins because its pointer is set last.
    for (unsigned i = 0; i < bufferCount; ++i)
        if (buffers[i])
            buffers[i]->bind(~0u);
}

void VertexMesh::draw()
{
    bindBuffers();
    if (appearance)
        appearance->apply();
    // A range reaching past the vertices would make the driver read past the arrays.
    Range range = rangeWithin(vertexCount);
    if (range.from < range.to)
        glDrawArrays(primitive, GLint(range.from), GLsizei(range.to - range.from));
}

VertexMesh::Range VertexMesh::rangeWithin(unsigned count) const
{
    // Equal ends stand for the whole mesh, not for an empty range.
    if (first == last)
        return {0, count};
    // With count 100, a range of 90 to 120 becomes 90 to 100, while 120 to 150 becomes 120 to 120.
    // An empty result keeps from equal to to, so callers can subtract the two without wrapping.
    unsigned to = last < count ? last : count;
    return {first, first < to ? to : first};
}

// Takes the first buffer in slot order that offers positions; a null component in the result tells
// callers there are none.
VertexMesh::Positions VertexMesh::findPositions() const
{
    Positions positions;
    for (unsigned i = 0; i < bufferCount; ++i) {
        VertexBuffer* buffer = buffers[i];
        if (!buffer || !(buffer->getAvailable() & BINDING_POSITION))
            continue;
        const VertexFormat& format = buffer->getFormat();
        for (unsigned slot = 0; slot < format.count; ++slot) {
            const VertexFormat::Component& component = format.components[slot];
            if ((component.binding & BINDING_POSITION) && component.typeCode != 0) {
                positions.buffer = buffer;
                // This points into the buffer's own format, so it is valid only as long as that
                // buffer lives.
                positions.component = &component;
                return positions;
            }
        }
        return positions;
    }
    return positions;
}

void VertexMesh::convertPositions(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                                  geometry::TriangleMesh3<float>& mesh)
{
    int scalarType = scalarTypeOf(positions.component->typeCode);
    if (!isKnownScalarType(scalarType) || to <= from)
        return;
    unsigned scalars = positions.component->scalars;
    // The low nibble of a scalar type is its size in bytes: 0x24 gives 4, so y sits 4 bytes after
    // x.
    unsigned scalarSize = unsigned(scalarType & 0xF);
    unsigned stride = positions.buffer->getStride();
    mesh.vertices.setSize(to - from);
    for (unsigned v = from; v < to; ++v) {
        const unsigned char* p = data + std::size_t(v) * stride + positions.component->offset;
        // Output starts at 0 whatever the range, matching the relative indices of
        // addSequentialTriangles: with from 90, vertex 90 becomes mesh vertex 0. Missing
        // coordinates become 0, and a fourth scalar is not read.
        Vector<float, 3>& out = mesh.vertices[v - from];
        for (unsigned k = 0; k < 3; ++k)
            out[k] = k < scalars ? float(readScalar(p + k * scalarSize, scalarType)) : 0.0f;
    }
}

bool VertexMesh::scanBounds(const Positions& positions, const unsigned char* data, unsigned from, unsigned to,
                            Bounds& out)
{
    int typeCode = positions.component->typeCode;
    // An empty scan has no first vertex to start from.
    if (!boundable(typeCode) || to <= from)
        return false;
    int scalarType = scalarTypeOf(typeCode);
    unsigned scalarSize = unsigned(scalarType & 0xF);
    unsigned stride = positions.buffer->getStride();
    // Set from the first vertex; zero only so that the compiler can see them set.
    double minimum[3] = {0, 0, 0};
    double maximum[3] = {0, 0, 0};
    for (unsigned v = from; v < to; ++v) {
        const unsigned char* p = data + std::size_t(v) * stride + positions.component->offset;
        // No check of the scalar count is needed here, since boundable admits only codes with at
        // least three.
        for (unsigned k = 0; k < 3; ++k) {
            double value = readScalar(p + k * scalarSize, scalarType);
            if (v == from)
                minimum[k] = maximum[k] = value;
            else if (value < minimum[k])
                minimum[k] = value;
            else if (value > maximum[k])
                maximum[k] = value;
        }
    }
    out = Bounds(Vector3<float>(float(minimum[0]), float(minimum[1]), float(minimum[2])),
                 Vector3<float>(float(maximum[0]), float(maximum[1]), float(maximum[2])));
    return true;
}

// Returns a newly allocated mesh, or null when there are no positions or the lock fails. An empty
// range still gives a mesh, with no vertices or triangles.
geometry::TriangleMesh3<float>* VertexMesh::toTriangleMesh()
{
    Positions positions = findPositions();
    if (!positions.component)
        return nullptr;
    auto* data = static_cast<const unsigned char*>(positions.buffer->lock(LOCK_READ));
    if (!data)
        return nullptr;
    // A range past the buffer is cut to what the buffer holds.
    Range range = rangeWithin(positions.buffer->getVertexCount());

    auto* mesh = new geometry::TriangleMesh3<float>();
    convertPositions(positions, data, range.from, range.to, *mesh);
    // The triangles depend only on the vertex count, so the buffer can be unlocked before they are
    // added.
    positions.buffer->unlock();
    addSequentialTriangles(primitive, range.to - range.from, *mesh);
    return mesh;
}

// On false, out is left untouched: no positions, a failed lock, an unsupported position code or an
// empty range.
bool VertexMesh::computeBounds(Bounds& out)
{
    Positions positions = findPositions();
    if (!positions.component)
        return false;
    auto* data = static_cast<const unsigned char*>(positions.buffer->lock(LOCK_READ));
    if (!data)
        return false;
    Range range = rangeWithin(positions.buffer->getVertexCount());
    // The result is held until after the unlock, so a refused scan does not leave the buffer
    // locked.
    bool found = scanBounds(positions, data, range.from, range.to, out);
    positions.buffer->unlock();
    return found;
}

} // namespace tessera::graphics3d
