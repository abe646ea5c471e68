/*
 * Wraps a lit tube around the wire loop. Each update samples the loop, has surround turn the
 * samples into rings of positions and normals, and writes these into the vertex buffer; the mesh
 * and its indices are built once, on the first update, and draw does nothing before that. The
 * buffer, the index pattern and surround all depend on the same layout of RINGS + 1 rings with
 * SIDES vertices each.
 */
#include "WireTube.h"

#include "Wire.h"

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/graphics3d/VertexMesh.h>

#include <GL/glew.h>

#include <cmath>
#include <cstring>

namespace tessera::demo {

using namespace graphics3d;

namespace {

constexpr float TWO_PI = 6.2831855f;
// Given to both the shader and the mesh builder, so that the arrays enabled for drawing match
// those in the buffer.
constexpr unsigned POSITIONS_AND_NORMALS = 0x5;

Vector3<float> normalised(const Vector3<float>& v)
{
    float length = v.length();
    // A zero vector comes back unchanged instead of being divided by zero; surround tests for that
    // result.
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Any unit vector at right angles to the direction.
Vector3<float> perpendicular(const Vector3<float>& direction)
{
    // The axis must not be parallel to the direction, or nothing would remain after the projection
    // is removed. For a unit direction with |x| of at least 0.6, |y| is at most 0.8, so the y axis
    // leaves a remainder of length 0.6 or more.
    Vector3<float> axis =
        std::fabs(direction.x) < 0.6f ? Vector3<float>{1.0f, 0.0f, 0.0f} : Vector3<float>{0.0f, 1.0f, 0.0f};
    return normalised(axis - direction * axis.dot(direction));
}

Appearance* createAppearance()
{
    Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(FixedShader::LIGHTING));
    shader->setArrayMask(POSITIONS_AND_NORMALS);
    // Brushed metal, warm grey with a bright highlight.
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
    material->setAmbient(0.35f, 0.32f, 0.3f, 1.0f);
    material->setDiffuse(0.65f, 0.6f, 0.55f, 1.0f);
    material->setSpecular(1.0f, 1.0f, 1.0f, 1.0f);
    material->setEmission(0.05f, 0.05f, 0.05f, 1.0f);
    material->setShininess(40.0f);
    auto* appearance = new Appearance();
    appearance->setShader(shader);
    appearance->setMaterial(material);
    return appearance;
}

} // namespace

WireTube::WireTube() = default;
WireTube::~WireTube() = default;

void WireTube::surround(const std::vector<Vector3<float>>& points, float radius, unsigned sides,
                        std::vector<Vector3<float>>& positions, std::vector<Vector3<float>>& normals)
{
    const std::size_t n = points.size();
    positions.resize((n + 1) * sides);
    normals.resize((n + 1) * sides);
    // Fewer than three points enclose no loop; the outputs have their size but no ring is
    // computed.
    if (n < 3)
        return;
    // Each ring's frame is carried along from the previous one (parallel transport), so the tube does not
    // twist where a fixed reference direction would flip.
    Vector3<float> side = perpendicular(normalised(points[1] - points[n - 1]));
    // Ring n lies on point 0 again but keeps the frame carried around the loop, which may have
    // turned against that of ring 0. Both rings lie on the same circle, so the tube closes without
    // a twisted last segment.
    for (std::size_t i = 0; i <= n; ++i) {
        const Vector3<float>& here = points[i % n];
        // The central difference wraps at both ends; adding n before subtracting 1 keeps the
        // unsigned index from going below zero at i = 0.
        Vector3<float> tangent = normalised(points[(i + 1) % n] - points[(i + n - 1) % n]);
        // Removing the part along the new tangent turns the old side as little as possible. If
        // nothing remains, the side had been parallel to the tangent and a new one is chosen.
        side = normalised(side - tangent * side.dot(tangent));
        if (side.length() == 0.0f)
            side = perpendicular(tangent);
        Vector3<float> other = tangent.cross(side);
        for (unsigned j = 0; j < sides; ++j) {
            float angle = TWO_PI * float(j) / float(sides);
            // Side and other are unit vectors at right angles, so the normal has length 1 too.
            // With four sides, j = 1 gives a quarter turn and the normal equals other.
            Vector3<float> normal = side * std::cos(angle) + other * std::sin(angle);
            normals[i * sides + j] = normal;
            positions[i * sides + j] = here + normal * radius;
        }
    }
}

void WireTube::update()
{
    points.resize(RINGS);
    for (unsigned k = 0; k < RINGS; ++k)
        evaluateWire(float(k) / float(RINGS), points[k]);
    // Has to precede build, which sizes and fills the mesh from positions and normals.
    surround(points, RADIUS, SIDES, positions, normals);
    if (!mesh)
        build();
    VertexBuffer* buffer = mesh ? mesh->getBuffer(0) : nullptr;
    auto* out = buffer ? static_cast<unsigned char*>(buffer->lock(LOCK_REPLACE)) : nullptr;
    if (!out)
        return;
    const unsigned stride = buffer->getStride();
    // Each vertex holds its position in the first 12 bytes and its normal in the next 12; the step
    // between vertices comes from the buffer.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::memcpy(out + i * stride, &positions[i].x, 3 * sizeof(float));
        std::memcpy(out + i * stride + 3 * sizeof(float), &normals[i].x, 3 * sizeof(float));
    }
    buffer->unlock();
}

void WireTube::build()
{
    MeshBuilder builder;
    builder.setAttributes(POSITIONS_AND_NORMALS);
    builder.vertices.setSize(std::uint32_t(positions.size()));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        builder.vertices[std::uint32_t(i)].position = positions[i];
        builder.vertices[std::uint32_t(i)].normal = normals[i];
    }
    for (unsigned i = 0; i < RINGS; ++i)
        for (unsigned j = 0; j < SIDES; ++j) {
            // a and b are neighbours on ring i, c and d lie behind them on the next ring. Only j
            // wraps, since the extra ring closes the loop: with 8 sides, i = 0 and j = 7 give a =
            // 7, b = 0, c = 15, d = 8.
            unsigned a = i * SIDES + j;
            unsigned b = i * SIDES + (j + 1) % SIDES;
            unsigned c = a + SIDES;
            unsigned d = b + SIDES;
            for (unsigned index : {a, c, d, a, d, b})
                builder.indices.pushBack(index);
        }
    builder.appearance = Pointer<Appearance>::adopt(createAppearance());
    mesh = Pointer<VertexMesh>::adopt(builder.build());

    mode = Pointer<Mode>::adopt(new Mode());
    mode->depthFunc = GL_LESS;
    mode->depthWrite = true;
}

void WireTube::draw(const Matrix4<float>& viewMatrix)
{
    Context* context = Context::current();
    if (!context || !mesh)
        return;
    context->modeStack.set(mode);
    context->matrixStack.setMode(GL_MODELVIEW);
    // The loop's points are in world coordinates, so the view matrix alone places them. It stays
    // loaded afterwards, as does the mode.
    context->matrixStack.load(viewMatrix.getData());
    mesh->draw();
}

} // namespace tessera::demo
