#pragma once

#include <tessera/math/Matrix4.h>
#include <tessera/math/Vector3.h>
#include <tessera/object/Pointer.h>

#include <vector>

namespace tessera::graphics3d {
class Mode;
class VertexMesh;
} // namespace tessera::graphics3d

namespace tessera::demo {

// The wire loop itself: a thin lit tube along the closed curve that evaluateWire gives, through the points
// where the film's border weights are pinned. Its mesh is built once and its vertices rewritten every
// frame as the loop morphs. It writes and tests depth, so that the film, drawn after it without writing
// depth, is hidden where the wire passes in front of it and shows over it where it passes behind.
//
// Made, updated, drawn and destroyed on the view's thread with its render context current.
class WireTube {
public:
    static constexpr unsigned RINGS = 196; // one ring per border weight
    static constexpr unsigned SIDES = 8;
    static constexpr float RADIUS = 2.5f;

    WireTube();
    ~WireTube();
    WireTube(const WireTube&) = delete;
    WireTube& operator=(const WireTube&) = delete;

    // Follows the loop as it is now.
    void update();
    // Draws it in the scene's space, seen through the view matrix.
    void draw(const Matrix4<float>& viewMatrix);

    graphics3d::VertexMesh* getMesh() const { return mesh; }

    // The tube's surface around a closed polyline: (rings + 1) × sides positions and normals, the first
    // ring repeated at the end so that the tube closes.
    static void surround(const std::vector<Vector3<float>>& points, float radius, unsigned sides,
                         std::vector<Vector3<float>>& positions, std::vector<Vector3<float>>& normals);

private:
    void build();

    Pointer<graphics3d::VertexMesh> mesh;
    Pointer<graphics3d::Mode> mode;
    std::vector<Vector3<float>> points;
    std::vector<Vector3<float>> positions;
    std::vector<Vector3<float>> normals;
};

} // namespace tessera::demo
