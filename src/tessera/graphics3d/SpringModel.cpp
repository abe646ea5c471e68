/*
 * Shows a net of weights joined by springs as a lit triangle mesh that follows the weights.
 * Construction sets up the springs and the triangle list; update then copies the weights'
 * positions, derives normals and bounds, and writes the vertex buffer that draw uses. vertices is
 * interleaved, with the position of weight k at 2k and its normal at 2k + 1. The normals come by
 * one of two routes: a compact one when the triangle list is exactly the grid's own, or a general
 * one through a vertex-to-triangle table. That choice is cached and made again after setTriangles
 * or a change in the number of weights.
 */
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

// The library's fmin and fmax, in line: a NaN coordinate is passed over, and a tie keeps the value so far.
inline float foldMinimum(float low, float p)
{
    // The test low != low is true only for NaN, so a NaN starting value gives way to the first
    // number that follows.
    return p < low || low != low ? p : low;
}

inline float foldMaximum(float high, float p)
{
    return p > high || high != high ? p : high;
}

constexpr int PLAIN_SHADER_FLAGS = FixedShader::LIGHTING | FixedShader::TWO_SIDED | FixedShader::LOCAL_VIEWER;

} // namespace

SpringModel::SpringModel(int kind, unsigned n, float size) : shader(PLAIN_SHADER_FLAGS)
{
    ParameterFormat format;
    format.add("position", TYPE_MATRIX4, 0);
    setParameterFormat(format);
    clearJoints();
    const Vector3<float>& zero = zeroVector();
    // A point at the origin stands in until the first update computes real bounds.
    setBounds(Bounds::fromAxes(zero, zero, zero, zero));

    material.setAmbient(0.2f, 0.1f, 0.1f, 0.0f);
    material.setDiffuse(1.0f, 0.2f, 0.1f, 0.0f);
    material.setSpecular(1.0f, 0.8f, 0.7f, 0.0f);
    material.setEmission(0.0f, 0.0f, 0.0f, 0.0f);
    appearance.setMaterial(&material);
    appearance.setShader(&shader);
    mesh.setPrimitive(GL_TRIANGLES);
    mesh.setAppearance(&appearance);

    // Any other kind leaves relaxator null, and update then returns at once.
    if (kind == GRID)
        buildGrid(n, n, size);
}

SpringModel::~SpringModel()
{
    // The links between the embedded parts are cut from the mesh inwards while all of them still
    // exist.
    mesh.setAppearance(nullptr);
    appearance.setMaterial(nullptr);
    appearance.setShader(nullptr);
    indices.clear();
    vertices.clear();
    relaxator = nullptr;
}

// Builds the weights and springs of a grid, numbered row by row; the caller owns the result and
// has to adopt or release it.
SpringModel::RelaxatorType* SpringModel::createGrid(unsigned columns, unsigned rows, float size)
{
    auto* grid = new RelaxatorType();
    grid->setWeightCount(columns * rows);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            // Each weight links only to later ones, right, down and along both diagonals, so no
            // spring is made twice. In a 3 × 3 grid, weight 4 links to 5, 7, 8 and 6, while
            // weights 0 to 3 have already linked to it; the total is 20 springs.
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
    // Rows run along x and columns along y, in the plane z = 0, with size as the distance between
    // neighbours.
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            grid->weights[r * columns + c].position = {size * (float(r) - halfRows), size * (float(c) - halfColumns),
                                                       0.0f};
    grid->resetRestLengths();
    return grid;
}

void SpringModel::gridTriangles(unsigned columns, unsigned rows, Array<unsigned>& out)
{
    // The test keeps the unsigned subtractions from wrapping: a grid with fewer than two rows or
    // columns has no cells and yields an empty list.
    const unsigned cells = columns > 1 && rows > 1 ? (columns - 1) * (rows - 1) : 0;
    out.setSize(6 * cells);
    unsigned* p = out.getElements();
    for (unsigned r = 0; r + 1 < rows; ++r)
        for (unsigned c = 0; c + 1 < columns; ++c) {
            const unsigned k = r * columns + c;
            // The two triangles share the diagonal from k + 1 to k + columns. In a 3 × 3 grid the
            // first cell gives 0, 3, 1 and 1, 3, 4, and the four cells give 24 indices.
            // buildIncidences compares against this exact order, and computeGridNormals depends on
            // it.
            const unsigned list[6] = {k, k + columns, k + 1, k + 1, k + columns, k + columns + 1};
            std::memcpy(p, list, sizeof list);
            p += 6;
        }
}

void SpringModel::buildGrid(unsigned columns, unsigned rows, float size)
{
    relaxator = Pointer<RelaxatorType>::adopt(createGrid(columns, rows, size));
    // The dimensions are remembered so that buildIncidences can recognise the grid's own triangle
    // list later.
    gridColumns = columns;
    gridRows = rows;
    Array<unsigned> triangles;
    gridTriangles(columns, rows, triangles);
    setTriangles(triangles.getElements(), triangles.getCount());
}

void SpringModel::setTriangles(const unsigned* list, unsigned count)
{
    // A copy stays on this side because the normals are computed from it; the index buffer serves
    // only the drawing.
    indices.setSize(count);
    if (count)
        std::memcpy(indices.getElements(), list, count * sizeof(unsigned));
    Pointer<IndexBuffer> buffer;
    if (count) {
        buffer = Pointer<IndexBuffer>::adopt(IndexBuffer::create(4, count, USAGE_STATIC));
        if (buffer)
            buffer->write(0, indices.getElements(), count);
    }
    // With no triangles this passes a null buffer, so the mesh does not keep the old list.
    mesh.setIndices(buffer);
    // Marks the cached tables as stale. The next computeVertices sees a count of 0 against its own
    // n and rebuilds them.
    incidenceVertices = 0;
    incidenceStart.setSize(0);
}

// Prepares what the normals need for n weights and the current triangle list, and decides which
// route computeVertices takes.
void SpringModel::buildIncidences(unsigned n)
{
    const unsigned* list = indices.getElements();
    const unsigned triangles = indices.getCount() / 3;
    trianglesOfGrid = false;
    if (gridColumns >= 2 && gridRows >= 2 && gridColumns * gridRows == n) {
        Array<unsigned> grid;
        gridTriangles(gridColumns, gridRows, grid);
        // The counts are compared first, so memcmp never reads past the shorter list.
        trianglesOfGrid = grid.getCount() == indices.getCount() &&
                          std::memcmp(grid.getElements(), list, grid.getCount() * sizeof(unsigned)) == 0;
    }
    if (trianglesOfGrid) {
        // Two rows of cells, two triangles each, three components.
        faceX.setSize(2 * 2 * 3 * (gridColumns - 1));
        // On this route only the size of incidenceStart matters: computeVertices tests it to see
        // whether the tables are current, and its contents are not read.
        incidenceStart.setSize(n + 1);
        incidenceVertices = n;
        return;
    }
    // The table is built by counting: first the triangles at each vertex, then running sums, then
    // the triangle numbers. Afterwards the triangles of vertex i are at start[i] up to, but not
    // including, start[i + 1].
    incidenceStart.setSize(n + 1);
    unsigned* start = incidenceStart.getElements();
    std::memset(start, 0, (n + 1) * sizeof(unsigned));
    // Both passes have to skip the same triangles; otherwise the second would write more entries
    // than the first made room for.
    auto usable = [&](unsigned t) { return list[3 * t] < n && list[3 * t + 1] < n && list[3 * t + 2] < n; };
    for (unsigned t = 0; t < triangles; ++t)
        if (usable(t))
            for (unsigned k = 0; k < 3; ++k)
                ++start[list[3 * t + k] + 1];
    // With n = 4 and triangles (0, 1, 2) and (0, 2, 3), the counts 0, 2, 1, 2, 1 become the starts
    // 0, 2, 3, 5, 6.
    for (unsigned i = 0; i < n; ++i)
        start[i + 1] += start[i];
    incidenceTriangle.setSize(start[n]);
    // A separate set of write positions, since start itself has to survive. Triangles are visited
    // in list order, so each vertex lists its own in that order: the example gives 0, 1 for vertex
    // 0, 0 for vertex 1, 0, 1 for vertex 2 and 1 for vertex 3.
    Array<unsigned> fill;
    fill.setSize(n);
    std::memcpy(fill.getElements(), start, n * sizeof(unsigned));
    for (unsigned t = 0; t < triangles; ++t)
        if (usable(t))
            for (unsigned k = 0; k < 3; ++k)
                incidenceTriangle[fill[list[3 * t + k]]++] = t;
    faceX.setSize(triangles);
    faceY.setSize(triangles);
    faceZ.setSize(triangles);
    incidenceVertices = n;
}

// The grid's own triangles: cell (r, c) with k = r · columns + c holds (k, k + columns, k + 1), then
// (k + 1, k + columns, k + columns + 1), cells row by row. Vertex (r, c) thus belongs, in list order, to the
// second triangle of cell (r − 1, c − 1), both of cell (r − 1, c), both of cell (r, c − 1) and the first of
// cell (r, c), where those cells exist; its normal adds their faces in that order, from two rows of faces.
void SpringModel::computeGridNormals(Vector3<float>* v, float* low, float* high)
{
    const unsigned columns = gridColumns;
    const unsigned rows = gridRows;
    const unsigned cells = columns - 1;
    // faces[row parity][cell][triangle][component]
    float* faces = faceX.getElements();
    // The parity of r picks one of two row slots, so row r + 1 overwrites row r − 1, which is no
    // longer needed by then. With three columns there are two cells per row, and face(3, 1, 1)
    // starts at ((2 + 1) · 2 + 1) · 3 = 21, the last triple of 24.
    auto face = [&](unsigned r, unsigned c, unsigned t) { return faces + (((r & 1) * cells + c) * 2 + t) * 3; };
    auto position = [&](unsigned k) -> const Vector3<float>& { return v[2 * k]; };
    for (unsigned r = 0; r < rows; ++r) {
        // The cells below vertex row r have to be computed before that row's normals, which use
        // them together with the row above. The last vertex row has no cells below it.
        if (r + 1 < rows)
            for (unsigned c = 0; c < cells; ++c) {
                const unsigned k = r * columns + c;
                const Vector3<float>& a = position(k);
                const Vector3<float>& b = position(k + 1);
                // The cross products are not normalised, so larger faces weigh more. In a flat
                // grid with spacing s, each is (0, 0, s²), twice the triangle's area.
                const Vector3<float> f0 = (position(k + columns) - a).cross(b - a);
                const Vector3<float> f1 = (position(k + columns) - b).cross(position(k + columns + 1) - b);
                float* out = face(r, c, 0);
                out[0] = f0.x;
                out[1] = f0.y;
                out[2] = f0.z;
                out[3] = f1.x;
                out[4] = f1.y;
                out[5] = f1.z;
            }
        for (unsigned c = 0; c < columns; ++c) {
            float n[3] = {0.0f, 0.0f, 0.0f};
            auto add = [&](const float* f) {
                n[0] += f[0];
                n[1] += f[1];
                n[2] += f[2];
            };
            // Float sums depend on their order, so these calls follow the order in which the
            // general route would add the same faces.
            if (r > 0) {
                if (c > 0)
                    add(face(r - 1, c - 1, 1));
                if (c < cells) {
                    add(face(r - 1, c, 0));
                    add(face(r - 1, c, 1));
                }
            }
            if (r + 1 < rows) {
                if (c > 0) {
                    add(face(r, c - 1, 0));
                    add(face(r, c - 1, 1));
                }
                if (c < cells)
                    add(face(r, c, 0));
            }
            const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            // Faces that cancel out or have no area leave a zero normal; dividing by its length
            // would give NaN.
            if (squared > 0.0f) {
                const float length = std::sqrt(squared);
                n[0] = n[0] / length;
                n[1] = n[1] / length;
                n[2] = n[2] / length;
            }
            const unsigned k = r * columns + c;
            // Writing here while later rows still read positions does no harm, since normals take
            // only the odd slots.
            v[2 * k + 1] = {n[0], n[1], n[2]};
            const float p[3] = {v[2 * k].x, v[2 * k].y, v[2 * k].z};
            for (int i = 0; i < 3; ++i) {
                low[i] = foldMinimum(low[i], p[i]);
                high[i] = foldMaximum(high[i], p[i]);
            }
        }
    }
}

// Positions and area-weighted smooth normals of n weights into vertices, and the bounds around them.
void SpringModel::computeVertices(unsigned n)
{
    // Needs n of at least 1, a relaxator and 2n elements in vertices, which update sees to before
    // it calls.
    if (incidenceVertices != n || incidenceStart.getCount() != n + 1)
        buildIncidences(n);
    const RelaxatorType::WeightType* weights = relaxator->weights.getElements();
    Vector3<float>* v = vertices.getElements();
    for (unsigned i = 0; i < n; ++i)
        v[2 * i] = weights[i].position;
    // Starting from the first position, and not from zero, keeps the origin out of the bounds when
    // the net lies elsewhere.
    float low[3] = {v[0].x, v[0].y, v[0].z};
    float high[3] = {v[0].x, v[0].y, v[0].z};
    if (trianglesOfGrid) {
        computeGridNormals(v, low, high);
        setBounds(Bounds::fromCorners({low[0], low[1], low[2]}, {high[0], high[1], high[2]}));
        return;
    }
    // Face normals, twice the triangle's area long so that larger triangles weigh more. A triangle naming a
    // weight the grid does not have belongs to no vertex, and is not read.
    const unsigned* list = indices.getElements();
    const unsigned triangles = indices.getCount() / 3;
    float* fx = faceX.getElements();
    float* fy = faceY.getElements();
    float* fz = faceZ.getElements();
    for (unsigned t = 0; t < triangles; ++t, list += 3) {
        const unsigned a = list[0], b = list[1], c = list[2];
        // The face entry of a skipped triangle stays unwritten, which is harmless because
        // buildIncidences lists that triangle under no vertex.
        if (a >= n || b >= n || c >= n)
            continue;
        const Vector3<float> pa = v[2 * a];
        const Vector3<float> f = (v[2 * b] - pa).cross(v[2 * c] - pa);
        fx[t] = f.x;
        fy[t] = f.y;
        fz[t] = f.z;
    }
    // Each vertex sums its triangles' normals in list order, as adding every face to its corners in turn
    // does, then is normalised and folded into the bounds.
    const unsigned* start = incidenceStart.getElements();
    const unsigned* incident = incidenceTriangle.getElements();
    for (unsigned i = 0; i < n; ++i) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        for (unsigned k = start[i]; k < start[i + 1]; ++k) {
            const unsigned t = incident[k];
            x += fx[t];
            y += fy[t];
            z += fz[t];
        }
        const float squared = x * x + y * y + z * z;
        // A weight that no usable triangle names ends here with a zero sum and keeps a zero
        // normal.
        if (squared > 0.0f) {
            const float length = std::sqrt(squared);
            x = x / length;
            y = y / length;
            z = z / length;
        }
        v[2 * i + 1] = {x, y, z};
        const float p[3] = {v[2 * i].x, v[2 * i].y, v[2 * i].z};
        for (int k = 0; k < 3; ++k) {
            low[k] = foldMinimum(low[k], p[k]);
            high[k] = foldMaximum(high[k], p[k]);
        }
    }
    setBounds(Bounds::fromCorners({low[0], low[1], low[2]}, {high[0], high[1], high[2]}));
}

// Brings the mesh up to date with the weights; it has to run after they move, because draw
// recomputes nothing.
void SpringModel::update()
{
    if (!relaxator)
        return;
    const unsigned n = relaxator->weights.getCount();
    if (n == 0)
        return;
    VertexBuffer* buffer = mesh.getBuffer(0);
    // The vertex buffer is first made here, and again only when the number of weights changes;
    // otherwise it is overwritten in place.
    if (!buffer || buffer->getVertexCount() != n) {
        VertexFormat format;
        format.add(TYPE_FLOAT3, BINDING_POSITION);
        format.add(TYPE_FLOAT3, BINDING_NORMAL);
        Pointer<VertexBuffer> created = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, n, USAGE_STREAM));
        mesh.setBuffer(created, 0);
        buffer = created;
    }
    // Two vectors per weight, six floats, which is the layout of the buffer's position and normal.
    vertices.setSize(2 * n);
    computeVertices(n);
    // If no buffer could be made, the bounds are still current and only the upload is left out.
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
    // The matrix is loaded whole, translation included, so the net stands at its place in the
    // scene.
    context->matrixStack.load(position);
    mesh.draw();
}

} // namespace tessera::graphics3d
