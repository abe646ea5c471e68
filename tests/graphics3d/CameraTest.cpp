/*
 * Applies a Camera and reads GL_PROJECTION_MATRIX back to compare it with hand-computed values,
 * with glFrustum and with the camera's own matrix product. The fields are plain values that can be
 * changed until apply() loads them into GL.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/Camera.h>
#include <tessera/object/Pointer.h>

using tessera::Matrix4;
using tessera::Pointer;
using tessera::graphics3d::Camera;

using CameraTest = RenderGlFixture;

namespace {

// GL_PROJECTION_MATRIX read back as row-major (row, column).
Matrix4<float> projection()
{
    // Element (row, column) sits at 4 * column + row, so the translation term (0, 3) is read from
    // index 12.
    float columnMajor[16];
    glGetFloatv(GL_PROJECTION_MATRIX, columnMajor);
    Matrix4<float> rows{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows(row, column) = columnMajor[4 * column + row];
    return rows;
}

} // namespace

TEST_F(CameraTest, SceneCameraLoadsItsFrustum)
{
    Pointer<Camera> camera = Pointer<Camera>::adopt(new Camera);
    EXPECT_FLOAT_EQ(camera->near, 10.0f);
    EXPECT_FLOAT_EQ(camera->far, 100.0f);
    // With near 10 and far 1700, the depth terms are -(1700 + 10) / (1700 - 10) and -2 * 1700 * 10
    // / (1700 - 10).
    camera->far = 1700.0f;
    camera->apply();

    Matrix4<float> p = projection();
    EXPECT_FLOAT_EQ(p(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(p(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(p(0, 2), 0.0f);
    EXPECT_FLOAT_EQ(p(1, 2), 0.0f);
    EXPECT_FLOAT_EQ(p(2, 2), -1710.0f / 1690.0f);
    EXPECT_FLOAT_EQ(p(2, 3), -34000.0f / 1690.0f);
    EXPECT_FLOAT_EQ(p(3, 2), -1.0f);
    EXPECT_FLOAT_EQ(p(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(p(0, 3), 0.0f);
}

TEST_F(CameraTest, OffCentreWindowMatchesGlFrustum)
{
    Pointer<Camera> camera = Pointer<Camera>::adopt(new Camera);
    // The window is given by a corner and a size, while glFrustum wants edges: right is -4 + 12 =
    // 8 and top is -2 + 6 = 4.
    camera->left = -4.0f;
    camera->bottom = -2.0f;
    camera->width = 12.0f;
    camera->height = 6.0f;
    camera->near = 1.0f;
    camera->far = 50.0f;
    camera->apply();
    // Read before glFrustum overwrites the same matrix.
    Matrix4<float> ours = projection();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-4.0, 8.0, -2.0, 4.0, 1.0, 50.0);
    Matrix4<float> reference = projection();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours.m[i], reference.m[i], 1e-6f) << i;
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(CameraTest, MatrixActsAfterTheProjectionAndTheModeIsRestored)
{
    Pointer<Camera> camera = Pointer<Camera>::adopt(new Camera);
    camera->matrix = Matrix4<float>::translation(0.0f, 0.0f, 5.0f);
    // A mode that apply() does not need itself, so finding it afterwards proves it was restored.
    glMatrixMode(GL_TEXTURE);
    camera->apply();
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_TEXTURE);
    Matrix4<float> expected = camera->matrix * camera->frustum();
    Matrix4<float> p = projection();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(p.m[i], expected.m[i]) << i;
    // Row 2 picks up row 3 of the frustum (-1 in column 2) times the translation 5.
    EXPECT_FLOAT_EQ(p(2, 2), camera->frustum()(2, 2) - 5.0f);
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(CameraTest, ClassName)
{
    Pointer<Camera> camera = Pointer<Camera>::adopt(new Camera);
    EXPECT_EQ(camera->getClassName(), "Object:Resource:Camera");
}
