#include <tessera/graphics3d/SpringModel.h>

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/math/Constants.h>

#include <GL/glew.h>

#include <cmath>
#include <cstring>

namespace tessera::graphics3d {

namespace {

constexpr int PLAIN_SHADER_FLAGS = FixedShader::LIGHTING | FixedShader::TWO_SIDED | FixedShader::LOCAL_VIEWER;

} // namespace

SpringModel::SpringModel(int kind, unsigned n, float size) : shader(PLAIN_SHADER_FLAGS)
{
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    setParameterFormat(format);
    clearJoints();
    const Vector3<float>& zero = zeroVector();
    setBounds(Bounds::fromAxes(zero, zero, zero, zero));

    material.setAmbient(0.2f, 0.1f, 0.1f, 0.0f);
    material.setDiffuse(1.0f, 0.2f, 0.1f, 0.0f);
    material.setSpecular(1.0f, 0.8f, 0.7f, 0.0f);
    material.setEmission(0.0f, 0.0f, 0.0f, 0.0f);
    appearance.setMaterial(&material);
    appearance.setShader(&shader);
    mesh.setPrimitive(GL_TRIANGLES);
    mesh.setAppearance(&appearance);

    if (kind == GRID)
        buildGrid(n, n, size);
}

SpringModel::~SpringModel()
{
    mesh.setAppearance(nullptr);
    appearance.setMaterial(nullptr);
    appearance.setShader(nullptr);
    indices.clear();
    vertices.clear();
    relaxator = nullptr;
}

SpringModel::RelaxatorType* SpringModel::createGrid(unsigned columns, unsigned rows, float size)
{
    auto* grid = new RelaxatorType();
    grid->setWeightCount(columns * rows);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            const unsigned k = r * columns + c;
            const bool right = c + 1 < columns;
            const bool down = r + 1 < rows;
            if (right)
                grid->connect(k, k + 1, 1.0f);
            if (down)
                grid->connect(k, k + columns, 1.0f);
            if (down && right)
                grid->connect(k, k + columns + 1, 1.0f);
            if (down && c > 0)
                grid->connect(k, k + columns - 1, 1.0f);
        }
    const float halfRows = float(rows) * 0.5f;
    const float halfColumns = float(columns) * 0.5f;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            grid->weights[r * columns + c].position = {size * (float(r) - halfRows), size * (float(c) - halfColumns),
                                                       0.0f};
    grid->resetRestLengths();
    return grid;
}

void SpringModel::gridTriangles(unsigned columns, unsigned rows, Array<unsigned>& out)
{
    const unsigned cells = columns > 1 && rows > 1 ? (columns - 1) * (rows - 1) : 0;
    out.setSize(6 * cells);
    unsigned* p = out.getElements();
    for (unsigned r = 0; r + 1 < rows; ++r)
        for (unsigned c = 0; c + 1 < columns; ++c) {
            const unsigned k = r * columns + c;
            const unsigned list[6] = {k, k + columns, k + 1, k + 1, k + columns, k + columns + 1};
            std::memcpy(p, list, sizeof list);
            p += 6;
        }
}

void SpringModel::buildGrid(unsigned columns, unsigned rows, float size)
{
    relaxator = Pointer<RelaxatorType>::adopt(createGrid(columns, rows, size));
    Array<unsigned> triangles;
    gridTriangles(columns, rows, triangles);
    setTriangles(triangles.getElements(), triangles.getCount());
}

void SpringModel::setTriangles(const unsigned* list, unsigned count)
{
    indices.setSize(count);
    if (count)
        std::memcpy(indices.getElements(), list, count * sizeof(unsigned));
    Pointer<IndexBuffer> buffer;
    if (count) {
        buffer = Pointer<IndexBuffer>::adopt(IndexBuffer::create(4, count, USAGE_STATIC));
        if (buffer)
            buffer->write(0, indices.getElements(), count);
    }
    mesh.setIndices(buffer);
}

// Positions and area-weighted smooth normals of n weights into vertices, and the bounds around them.
void SpringModel::computeVertices(unsigned n)
{
    const auto& weights = relaxator->weights;
    Vector3<float>* v = vertices.getElements();
    for (unsigned i = 0; i < n; ++i) {
        v[2 * i] = weights[i].position;
        v[2 * i + 1] = {0.0f, 0.0f, 0.0f};
    }
    const unsigned* list = indices.getElements();
    const unsigned triangles = indices.getCount() / 3;
    for (unsigned t = 0; t < triangles; ++t, list += 3) {
        const unsigned a = list[0], b = list[1], c = list[2];
        // A triangle naming a weight the grid does not have is skipped rather than read past the vertices.
        if (a >= n || b >= n || c >= n)
            continue;
        const Vector3<float>& pa = v[2 * a];
        // Twice the triangle's area long, so larger triangles weigh more.
        const Vector3<float> f = (v[2 * b] - pa).cross(v[2 * c] - pa);
        v[2 * a + 1] += f;
        v[2 * b + 1] += f;
        v[2 * c + 1] += f;
    }
    Vector3<float> minimum = v[0];
    Vector3<float> maximum = v[0];
    for (unsigned i = 0; i < n; ++i) {
        const Vector3<float>& p = v[2 * i];
        minimum = {std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z)};
        maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
        Vector3<float>& normal = v[2 * i + 1];
        const float squared = normal.dot(normal);
        if (squared > 0.0f) {
            const float length = std::sqrt(squared);
            normal = {normal.x / length, normal.y / length, normal.z / length};
        }
    }
    setBounds(Bounds::fromCorners(minimum, maximum));
}

void SpringModel::update()
{
    if (!relaxator)
        return;
    const unsigned n = relaxator->weights.getCount();
    if (n == 0)
        return;
    VertexBuffer* buffer = mesh.getBuffer(0);
    if (!buffer || buffer->getVertexCount() != n) {
        VertexFormat format;
        format.add(TYPE_FLOAT3, BINDING_POSITION);
        format.add(TYPE_FLOAT3, BINDING_NORMAL);
        Pointer<VertexBuffer> created = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, n, USAGE_STREAM));
        mesh.setBuffer(created, 0);
        buffer = created;
    }
    vertices.setSize(2 * n);
    computeVertices(n);
    if (buffer)
        buffer->write(0, vertices.getElements(), n);
}

void SpringModel::draw(ParameterBuffer* parameters)
{
    Context* context = Context::current();
    const float* position = positionOf(parameters);
    if (!context || !position)
        return;
    context->matrixStack.setMode(GL_MODELVIEW);
    context->matrixStack.load(position);
    mesh.draw();
}

} // namespace tessera::graphics3d
