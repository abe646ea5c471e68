/*
 * Checks the arithmetic of the three ways to build a Bounds: from two corners, from a centre with
 * three axes, and from a centre with a radius. No GL context is needed.
 */
#include <tessera/graphics3d/Bounds.h>

#include <gtest/gtest.h>

using tessera::Vector3;
using tessera::graphics3d::Bounds;

static void expectVector(const Vector3<float>& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(BoundsTest, FromCornersGivesCentreHalfAxesAndSquaredLengths)
{
    // On y the centre is (-1 + 2) / 2 = 0.5 and the half axis (2 - -1) / 2 = 1.5, whose square is
    // 2.25.
    Bounds bounds(Vector3<float>(-1, -1, -1), Vector3<float>(1, 2, 3));
    expectVector(bounds.centre, 0, 0.5f, 1);
    expectVector(bounds.axes[0], 1, 0, 0);
    expectVector(bounds.axes[1], 0, 1.5f, 0);
    expectVector(bounds.axes[2], 0, 0, 2);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[0], 1);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[1], 2.25f);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[2], 4);
}

TEST(BoundsTest, FromAxesComputesTheLengths)
{
    // The axes may be skewed or zero: (3, 4, 0) gives 9 + 16 = 25, and the zero axis gives 0.
    Bounds bounds = Bounds::fromAxes(Vector3<float>(1, 2, 3), Vector3<float>(3, 4, 0), Vector3<float>(0, 0, 0),
                                     Vector3<float>(1, 1, 1));
    expectVector(bounds.centre, 1, 2, 3);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[0], 25);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[1], 0);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[2], 3);
}

TEST(BoundsTest, FromRadiusIsACubeOfThatHalfSize)
{
    // The radius becomes the length of each half axis, so the cube is 2000 wide.
    Bounds bounds = Bounds::fromRadius(Vector3<float>(0, 0, 0), 1000);
    expectVector(bounds.axes[0], 1000, 0, 0);
    expectVector(bounds.axes[1], 0, 1000, 0);
    expectVector(bounds.axes[2], 0, 0, 1000);
    EXPECT_FLOAT_EQ(bounds.axisLengthsSquared[2], 1e6f);
}
