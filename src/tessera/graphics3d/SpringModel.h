#pragma once

#include <tessera/container/Array.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/DynamicModel.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/PlainShader.h>
#include <tessera/math/Vector3.h>
#include <tessera/object/Pointer.h>
#include <tessera/physics/Relaxator.h>

namespace tessera::graphics3d {

// A film: a rectangular grid of weights joined by springs inside a relaxator, drawn as an indexed triangle
// list. Whoever owns the model pins, moves and steps the weights through relaxator; once per frame update()
// copies their positions into the vertex buffer with smooth normals and new bounds.
//
// Weight (row r, column c) has index r · columns + c in the relaxator, the vertices and the triangles. The
// grid itself is built by createGrid and gridTriangles, which need no OpenGL context; the model's buffers
// and drawing do, on the thread whose context is current, which is also the thread that steps the
// relaxator.
class SpringModel : public DynamicModel {
    TESSERA_CLASS(DynamicModel, "SpringModel")

public:
    // The relaxator of the film.
    using RelaxatorType = physics::Relaxator<float, 3>;

    // Kind: an n × n grid.
    static constexpr int GRID = 1;

    // Kind 1 builds an n × n grid of spacing size; other kinds build nothing.
    SpringModel(int kind, unsigned n, float size);
    ~SpringModel() override;

    // Builds a grid of columns × rows weights of spacing size, with its relaxator, vertices and triangles.
    void buildGrid(unsigned columns, unsigned rows, float size);
    // Copies count indices and puts them into a new 32-bit index buffer for the mesh.
    void setTriangles(const unsigned* list, unsigned count);

    // Recomputes the vertices and normals from the relaxator's weights.
    void update() override;
    // Draws the film with the parameters' "position" matrix as the model-view matrix.
    void draw(ParameterBuffer* parameters) override;

    // The film's mesh (embedded).
    IndexMesh* getMesh() { return &mesh; }
    // The mesh's default appearance (embedded).
    Appearance* getAppearance() { return &appearance; }
    // The default appearance's material (embedded).
    ColourMaterial* getMaterial() { return &material; }
    // The relaxator that moves the weights.
    RelaxatorType* getRelaxator() const { return relaxator; }
    // The vertex positions, one per weight.
    const Array<Vector3<float>>& getVertices() const { return vertices; }
    // The triangle indices.
    const Array<unsigned>& getIndices() const { return indices; }

    // A new relaxator (count 1) holding the grid's weights, springs and rest shape: weight (r, c) at
    // size · (r − rows / 2, c − columns / 2, 0), springs right, down, down-right and down-left of each weight.
    static RelaxatorType* createGrid(unsigned columns, unsigned rows, float size);
    // Two counter-clockwise triangles (seen from +z) per grid cell.
    static void gridTriangles(unsigned columns, unsigned rows, Array<unsigned>& out);

private:
    void computeVertices(unsigned n);
    void buildIncidences(unsigned n);
    void computeGridNormals(Vector3<float>* v, float* low, float* high);

    PlainShader shader;
    Appearance appearance;
    ColourMaterial material;
    IndexMesh mesh;
    Pointer<RelaxatorType> relaxator;
    // Position then normal per weight: exactly the layout of the vertex buffer.
    Array<Vector3<float>> vertices;
    Array<unsigned> indices;
    // For update(): per vertex, the triangles it belongs to in list order (from incidenceStart[i] to
    // incidenceStart[i + 1]), built for incidenceVertices vertices whenever the triangles change; and the
    // triangles' face normals of the current frame, one array per component.
    Array<unsigned> incidenceStart;
    Array<unsigned> incidenceTriangle;
    unsigned incidenceVertices = 0;
    Array<float> faceX;
    Array<float> faceY;
    Array<float> faceZ;
    // The grid buildGrid made, and whether the triangles are still its own: its normals then come from two
    // rows of faces at a time instead of the lists.
    unsigned gridColumns = 0;
    unsigned gridRows = 0;
    bool trianglesOfGrid = false;
};

} // namespace tessera::graphics3d
