#pragma once

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Resource.h>
#include <tessera/object/Pointer.h>

namespace tessera::geometry {
template <typename T>
class TriangleMesh3;
}

namespace tessera::graphics3d {

struct Bounds;

// A drawable piece of geometry with a primitive mode and an appearance applied right before the draw call.
// Drawn and converted on the thread whose OpenGL context is current.
class Mesh : public Resource {
    TESSERA_CLASS(Resource, "Mesh")

public:
    // GL_TRIANGLES.
    static constexpr unsigned PRIMITIVE_TRIANGLES = 4;
    // GL_TRIANGLE_STRIP.
    static constexpr unsigned PRIMITIVE_TRIANGLE_STRIP = 5;
    // GL_TRIANGLE_FAN.
    static constexpr unsigned PRIMITIVE_TRIANGLE_FAN = 6;

    Mesh() = default;
    ~Mesh() override;

    // Draws the mesh with the calling thread's render context: binds its buffers, applies the appearance, draws.
    virtual void draw() = 0;
    // A new triangle list of the mesh's positions, or null when it has none that can be read.
    virtual geometry::TriangleMesh3<float>* toTriangleMesh() = 0;
    // Fills out with the box around the positions; false when they cannot be read.
    virtual bool computeBounds(Bounds& out) = 0;

    // Sets the GL primitive mode.
    void setPrimitive(unsigned mode) { primitive = mode; }
    // The GL primitive mode.
    unsigned getPrimitive() const { return primitive; }
    // Holds the appearance (retained), releasing the old one.
    void setAppearance(Appearance* newAppearance);
    // The appearance, or null.
    Appearance* getAppearance() const { return appearance; }

protected:
    // Applied right before the draw call.
    Pointer<Appearance> appearance;
    // The GL primitive mode.
    unsigned primitive = PRIMITIVE_TRIANGLES;
};

} // namespace tessera::graphics3d
