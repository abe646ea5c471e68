/*
 * Builds an inward-facing box or sphere once, in the constructor, and draws it around the camera.
 * The chosen builder fills the embedded mesh, which reaches its material and shader through the
 * embedded appearance. If a buffer cannot be made or locked, the builder returns early and the
 * mesh stays without geometry, with no exception. draw needs a current context and a position
 * matrix, and does nothing without them.
 */
#include <tessera/graphics3d/SkyModel.h>

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/math/Constants.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessera::graphics3d {

namespace {

constexpr int PLAIN_SHADER_FLAGS = FixedShader::LIGHTING | FixedShader::TWO_SIDED | FixedShader::LOCAL_VIEWER;
constexpr double PI = 3.14159265358979323846;

// The twelve triangles of the box, counter-clockwise seen from inside, two per face.
constexpr std::uint16_t BOX_INDICES[36] = {
    2, 3, 1, 1, 0, 2, // x = -size
    4, 5, 7, 7, 6, 4, // x = +size
    0, 1, 5, 5, 4, 0, // y = -size
    6, 7, 3, 3, 2, 6, // y = +size
    4, 6, 2, 2, 0, 4, // z = -size
    1, 3, 7, 7, 5, 1, // z = +size
};

// Gives +1 where the bit is set in i and −1 where it is clear.
float sign(unsigned i, unsigned bit)
{
    return (i & bit) ? 1.0f : -1.0f;
}

} // namespace

SkyModel::SkyModel(int type, float size, unsigned resolution) : shader(PLAIN_SHADER_FLAGS)
{
    // An unknown type throws before the embedded parts are linked to each other, so there are no
    // links to undo.
    switch (type) {
    case SPHERE:
        buildSphere(size, resolution);
        break;
    case EMPTY:
        break;
    case BOX:
        buildBox(size);
        break;
    default:
        throw TypeException();
    }
    mesh.setAppearance(&appearance);
    appearance.setMaterial(&material);
    appearance.setShader(&shader);
    material.setAmbient(0.03f, 0.03f, 0.1f, 0.0f);
    material.setDiffuse(0.2f, 0.2f, 0.5f, 0.0f);
    material.setEmission(0.0f, 0.0f, 0.0f, 0.0f);
    material.setSpecular(0.0f, 0.0f, 0.0f, 0.0f);

    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    setParameterFormat(format);
    setBounds(Bounds::fromRadius(zeroVector(), size));
}

SkyModel::~SkyModel()
{
    // Members are destroyed in reverse order of declaration, so the material goes before the
    // appearance that refers to it. The links are cut here, while both ends still exist.
    appearance.setMaterial(nullptr);
    appearance.setShader(nullptr);
    spare[0] = nullptr;
    spare[1] = nullptr;
}

// Vertex i has its x, y and z signs in bits 2, 1 and 0; the normal points into the box and the texture
// coordinates are the cube-map direction with z reversed.
void SkyModel::buildBox(float size)
{
    VertexFormat format;
    format.add(TYPE_FLOAT3, BINDING_POSITION);
    format.add(TYPE_FLOAT3, BINDING_NORMAL);
    format.add(TYPE_FLOAT3, BINDING_TEXTURE_COORDINATES);
    // Eight shared corners serve all six faces, so a corner has one normal, along the diagonal
    // towards the centre. The index size of 2 bytes has to match the 16-bit BOX_INDICES.
    Pointer<VertexBuffer> vertices = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, 8, USAGE_STATIC));
    Pointer<IndexBuffer> indices = Pointer<IndexBuffer>::adopt(IndexBuffer::create(2, 36, USAGE_STATIC));
    if (!vertices || !indices)
        return;

    auto* v = static_cast<float*>(vertices->lock(LOCK_REPLACE));
    if (!v)
        return;
    // A corner direction such as (1, 1, 1) has length √3, so this factor makes the normals unit
    // length.
    const float inverseRoot3 = 1.0f / std::sqrt(3.0f);
    // The step of 9 floats is the three FLOAT3 attributes of the format, in the order they were
    // added. Vertex 5, binary 101, gets the position (size, −size, size), the normal (−0.577,
    // 0.577, −0.577) and the texture coordinates (1, −1, −1).
    for (unsigned i = 0; i < 8; ++i, v += 9) {
        const float x = sign(i, 4), y = sign(i, 2), z = sign(i, 1);
        const float values[9] = {size * x, size * y, size * z, -x * inverseRoot3, -y * inverseRoot3, -z * inverseRoot3,
                                 x,        y,        -z};
        std::memcpy(v, values, sizeof values);
    }
    vertices->unlock();

    auto* out = static_cast<std::uint16_t*>(indices->lock(LOCK_REPLACE));
    if (!out)
        return;
    std::memcpy(out, BOX_INDICES, sizeof BOX_INDICES);
    indices->unlock();

    // The mesh gets its buffers only now, when both are filled, so a failed lock cannot leave it
    // half set up.
    mesh.setPrimitive(GL_TRIANGLES);
    mesh.setIndices(indices);
    mesh.setBuffer(vertices, 0);
}

// Rings of resolution + 1 vertices from the bottom pole to the top pole (the first and last vertex of a
// ring coincide), joined band by band into one triangle strip through degenerate triangles.
void SkyModel::buildSphere(float size, unsigned resolution)
{
    // At least 2, which keeps n / 2 at 1 or more for the unsigned arithmetic below and gives at
    // least one band.
    const unsigned n = resolution < 2 ? 2 : resolution;
    MeshBuilder builder;
    builder.setAttributes(BINDING_POSITION | BINDING_NORMAL | BINDING_TEXTURE_COORDINATES);
    builder.primitive = GL_TRIANGLE_STRIP;

    auto addVertex = [&](Vector3<float> position, Vector3<float> normal, float s, float t) {
        MeshBuilder::Vertex& vertex = builder.vertices.pushBack(MeshBuilder::Vertex());
        vertex.position = position;
        vertex.normal = normal;
        vertex.texCoord[0] = s;
        vertex.texCoord[1] = t;
    };
    // Runs to i = n inclusive, so the seam has two vertices in one place, with s = 0 and s = 1,
    // and the texture does not run backwards across the last column.
    auto addRing = [&](auto point) {
        for (unsigned i = 0; i <= n; ++i)
            point(i, float(i) / float(n));
    };

    addRing([&](unsigned, float s) { addVertex({0.0f, -size, 0.0f}, {0.0f, 1.0f, 0.0f}, s, 0.0f); });
    // Steps of two make the latitude advance by 2π / n, as the longitude does. With n = 8, c takes
    // 2, 4 and 6, for latitudes of −45°, 0° and 45°; with the poles that makes five rings of nine
    // vertices.
    for (unsigned c = 2; n / 2 > 1 && c <= 2 * (n / 2 - 1); c += 2) {
        const double phi = double(c) * PI / double(n) - PI / 2.0;
        const float t = float(c + 2) / float(n);
        addRing([&](unsigned i, float s) {
            const double lambda = 2.0 * double(i) * PI / double(n);
            const float cx = float(std::cos(phi) * std::cos(lambda));
            const float cy = float(std::sin(phi));
            const float cz = float(std::cos(phi) * std::sin(lambda));
            addVertex({size * cx, size * cy, size * cz}, {-cx, -cy, -cz}, s, t);
        });
    }
    addRing([&](unsigned, float s) { addVertex({0.0f, size, 0.0f}, {0.0f, -1.0f, 0.0f}, s, 1.0f); });

    // Indices go straight into the builder's array, so its maxIndex is kept up to date here too.
    auto addIndex = [&](unsigned index) {
        builder.indices.pushBack(index);
        if (index > builder.maxIndex)
            builder.maxIndex = index;
    };
    // Ring b starts at vertex b · (n + 1), and band b joins rings b and b + 1. With n = 8, band 1
    // joins the vertices from 9 and from 18.
    for (unsigned band = 0; band < n / 2; ++band) {
        const unsigned lower = band * (n + 1);
        const unsigned upper = lower + n + 1;
        for (unsigned i = 0; i <= n; ++i) {
            addIndex(upper + i);
            addIndex(lower + i);
        }
        // Two extra indices keep the count per band even, 2 · (n + 1) + 2, or 20 for n = 8. A
        // strip flips its winding at each index, so an odd count would turn the next band inside
        // out.
        addIndex(lower + n);
        addIndex(lower + n);
    }

    // The built mesh is just a carrier: its buffers move to the embedded mesh, which has the
    // appearance, and it is then released.
    VertexMesh* built = builder.build();
    if (!built)
        return;
    mesh.setPrimitive(GL_TRIANGLE_STRIP);
    if (auto* indexed = dynamic_cast<IndexMesh*>(built))
        mesh.setIndices(indexed->getIndices());
    mesh.setBuffer(built->getBuffer(0), 0);
    built->release();
}

void SkyModel::draw(ParameterBuffer* parameters)
{
    Context* context = Context::current();
    const float* position = positionOf(parameters);
    if (!context || !position)
        return;
    context->setCulling(2);
    // The sky turns with the camera but never moves: the translation column is dropped.
    float matrix[16];
    // Works on a copy, because the caller's parameter has to keep its translation. The matrix is
    // stored by rows, so elements 3, 7 and 11 end the first three rows.
    std::memcpy(matrix, position, sizeof matrix);
    matrix[3] = matrix[7] = matrix[11] = 0.0f;
    context->matrixStack.setMode(GL_MODELVIEW);
    context->matrixStack.load(matrix);
    mesh.draw();
}

} // namespace tessera::graphics3d
