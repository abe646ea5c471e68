/*
 * Checks the camera arithmetic of Gui through its static functions, without a window or a drawing
 * context. Rotations take degrees and are compared with matrices written out by hand; the view
 * matrix is then checked as two rotations with offsets in its last column. Angle wrapping is
 * covered by a table of cases.
 */
#include "Gui.h"

#include <gtest/gtest.h>

#include <cmath>

using tessera::Matrix4;
using tessera::Vector3;
using tessera::demo::Gui;

namespace {

void expectNear(const Matrix4<float>& actual, const Matrix4<float>& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// Fills the matrix row by row, so value i lands in row i / 4, column i % 4. Elements not given
// stay 0, and more than 16 values would run past the end.
Matrix4<float> rows(std::initializer_list<float> values)
{
    Matrix4<float> m{};
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

} // namespace

TEST(GuiMath, ViewMatrixAtRestIsTheIdentityMovedBack400)
{
    EXPECT_EQ(Gui::buildViewMatrix(0.0f, 0.0f, 0.0f, 0.0f, 0.0f), Matrix4<float>::translation(0.0f, 0.0f, -400.0f));
}

TEST(GuiMath, RotationAboutYTurnsXTowardsMinusZ)
{
    Matrix4<float> r = Gui::rotation({0.0f, 1.0f, 0.0f}, 90.0f);
    // The first column is where x goes: (0, 0, -1).
    expectNear(r, rows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}));
    Vector3<float> x = r.transformDirection({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(x.z, -1.0f, 1e-6f);
}

// About the diagonal (1, 0, 1)/√2 a half turn swaps x and z; it is not a turn about the x axis.
TEST(GuiMath, FirstAngleTurnsAboutTheDiagonalOfXAndZ)
{
    const Vector3<float> diagonal{0.70710677f, 0.0f, 0.70710677f};
    expectNear(Gui::rotation(diagonal, 180.0f), rows({0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    // A rotation leaves its own axis where it is, whatever the angle.
    Vector3<float> axis = Gui::rotation(diagonal, 37.0f).transformDirection(diagonal);
    EXPECT_NEAR(axis.x, diagonal.x, 1e-6f);
    EXPECT_NEAR(axis.y, 0.0f, 1e-6f);
    EXPECT_NEAR(axis.z, diagonal.z, 1e-6f);
}

TEST(GuiMath, ViewMatrixIsBothRotationsThenTheOffsets)
{
    const Vector3<float> diagonal{0.70710677f, 0.0f, 0.70710677f};
    // The right-hand factor acts first, so a point is turned about y and then about the diagonal;
    // swapping the factors gives another matrix.
    Matrix4<float> expected = Gui::rotation(diagonal, 30.0f) * Gui::rotation({0.0f, 1.0f, 0.0f}, -45.0f);
    // The offsets are put in after the multiplication, so the rotations do not turn them. The
    // depth comes to 12 - 400 = -388.
    expected(0, 3) = 5.0f;
    expected(1, 3) = -7.0f;
    expected(2, 3) = 12.0f - 400.0f;
    Matrix4<float> m = Gui::buildViewMatrix(30.0f, -45.0f, 5.0f, -7.0f, 12.0f);
    expectNear(m, expected);
    EXPECT_EQ(m(3, 0), 0.0f);
    EXPECT_EQ(m(3, 1), 0.0f);
    EXPECT_EQ(m(3, 2), 0.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
    // Rotations keep lengths.
    Vector3<float> v = m.transformDirection({3.0f, 4.0f, 12.0f});
    // The length of (3, 4, 12) is the root of 9 + 16 + 144 = 169, which is 13.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 13.0f, 1e-4f);
}

struct WrapCase {
    float angle;
    float expected;
};

class GuiWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(GuiWrap, BringsAnAngleBackOnce)
{
    EXPECT_FLOAT_EQ(Gui::wrapOnce(GetParam().angle), GetParam().expected);
}

// At most one turn is taken off, so 725 becomes 365 and not 5. Exactly 360 or -360 stays, because
// only angles beyond a full turn are changed.
INSTANTIATE_TEST_SUITE_P(GuiMath, GuiWrap,
                         ::testing::Values(WrapCase{365.0f, 5.0f}, WrapCase{725.0f, 365.0f}, WrapCase{360.0f, 360.0f},
                                           WrapCase{-360.0f, -360.0f}, WrapCase{-365.0f, -5.0f},
                                           WrapCase{-725.0f, -365.0f}, WrapCase{12.5f, 12.5f}));
