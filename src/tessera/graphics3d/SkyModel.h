#pragma once

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/Model.h>
#include <tessera/graphics3d/PlainShader.h>
#include <tessera/object/Pointer.h>

namespace tessera::graphics3d {

// The sky around the viewer: a box (type 2) or a sphere (type 0) seen from inside, drawn with the camera's
// rotation but never its translation. Type 1 has no geometry; any other type throws TypeException.
//
// The shader, appearance, material and mesh are embedded and owned by the model: whoever takes counted
// references to them must give them back before the model goes. Built and drawn on the thread whose OpenGL
// context is current.
class SkyModel : public Model {
    TESSERA_CLASS(Model, "SkyModel")

public:
    // Type: a sphere seen from inside.
    static constexpr int SPHERE = 0;
    // Type: no geometry.
    static constexpr int EMPTY = 1;
    // Type: a box seen from inside.
    static constexpr int BOX = 2;

    // size is the half-size of the box or the radius of the sphere; resolution (at least 2) subdivides
    // the sphere.
    SkyModel(int type, float size, unsigned resolution);
    ~SkyModel() override;

    // Draws the sky with the camera's rotation from the "position" parameter, without its translation.
    void draw(ParameterBuffer* parameters) override;

    // The sky's mesh (embedded).
    IndexMesh* getMesh() { return &mesh; }
    // The mesh's appearance (embedded).
    Appearance* getAppearance() { return &appearance; }
    // The appearance's material (embedded).
    ColourMaterial* getMaterial() { return &material; }

private:
    void buildBox(float size);
    void buildSphere(float size, unsigned resolution);

    PlainShader shader;
    Appearance appearance;
    ColourMaterial material;
    IndexMesh mesh;
    Pointer<Object> spare[2];
};

} // namespace tessera::graphics3d
