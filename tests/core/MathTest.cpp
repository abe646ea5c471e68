#include <tessera/graphics/Transform.h>
#include <tessera/math/Constants.h>
#include <tessera/math/Matrix4.h>
#include <tessera/math/Vector.h>
#include <tessera/math/Vector3.h>

#include <gtest/gtest.h>

using namespace tessera;

TEST(MatrixTest, IdentityProductsAndTranslation)
{
    Matrix4<float> a{};
    for (int i = 0; i < 16; ++i)
        a.m[i] = float(i * i - 3);
    EXPECT_EQ(identityMatrix() * a, a);
    EXPECT_EQ(a * identityMatrix(), a);
    Matrix4<float> t = Matrix4<float>::identity();
    t.m[3] = 1;
    t.m[7] = 2;
    t.m[11] = 3;
    EXPECT_EQ(t.transformPoint(zeroVector()), Vector3<float>(1, 2, 3));
    // B acts first: translate then scale doubles the translation.
    Matrix4<float> s = Matrix4<float>::identity();
    s.m[0] = s.m[5] = s.m[10] = 2;
    EXPECT_EQ((s * t).transformPoint(zeroVector()), Vector3<float>(2, 4, 6));
    EXPECT_EQ((t * s).transformPoint(Vector3<float>(1, 1, 1)), Vector3<float>(3, 4, 5));
}

TEST(VectorTest, LayoutsMatch)
{
    static_assert(sizeof(Vector3<float>) == 12);
    static_assert(sizeof(Vector<float, 3>) == 12);
    Vector3<float> v(1, 2, 3);
    EXPECT_EQ(v.cross(Vector3<float>(0, 1, 0)), Vector3<float>(-3, 0, 1));
    EXPECT_EQ(v.dot(v), 14.0f);
    v.zero();
    EXPECT_EQ(v, zeroVector());
}

TEST(TransformTest, ComposeTranslateAndInverseMap)
{
    using graphics::Transform;
    Transform<float> identity;
    EXPECT_EQ(identity.getClassName(), "Object:Transform");
    Transform<float> t(1, 2, 3, 4, 5, 6);
    Transform<float> c = identity.compose(t);
    EXPECT_EQ(c.m00, 1);
    EXPECT_EQ(c.m01, 2);
    EXPECT_EQ(c.tx, 3);
    EXPECT_EQ(c.m10, 4);
    EXPECT_EQ(c.m11, 5);
    EXPECT_EQ(c.ty, 6);
    Transform<float> moved = identity.translated({5, 7});
    EXPECT_EQ(moved.tx, 5);
    EXPECT_EQ(moved.ty, 7);
    Rectangle<float> r{10, 20, 30, 40};
    EXPECT_EQ(identity.inverseMapRectangle(r), r);
    Transform<float> scale(2, 0, 0, 0, 2, 0);
    EXPECT_EQ(scale.inverseMapRectangle(r), (Rectangle<float>{5, 10, 15, 20}));
    EXPECT_EQ(Transform<float>::offset(r, {10, 20}), (Rectangle<float>{0, 0, 30, 40}));
    // compose applies the other transform first
    Transform<float> shift = identity.translated({1, 0});
    EXPECT_EQ(scale.compose(shift).tx, 2);
    EXPECT_EQ(shift.compose(scale).tx, 1);
}

namespace {

constexpr float pi = 3.14159265358979f;

void expectMatrixNear(const Matrix4<float>& actual, const float (&expected)[16])
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], 1e-6f) << "element " << i;
}

void expectPointNear(const Vector3<float>& actual, const Vector3<float>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

} // namespace

TEST(MatrixTest, RotationAboutAnAxis)
{
    // A quarter turn about z takes x to y and y to -x; the axis need not have length 1.
    expectMatrixNear(Matrix4<float>::rotation({0, 0, 2}, pi / 2), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // A third of a turn about the diagonal permutes the axes: x to y, y to z, z to x.
    Matrix4<float> third = Matrix4<float>::rotation({1, 1, 1}, 2 * pi / 3);
    expectMatrixNear(third, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    expectPointNear(third.transformPoint({1, 2, 3}), {3, 1, 2});
    // A quarter turn about x takes y to z.
    expectPointNear(Matrix4<float>::rotation({1, 0, 0}, pi / 2).transformDirection({0, 1, 0}), {0, 0, 1});
}

TEST(MatrixTest, PerspectiveMapsTheClippingPlanes)
{
    // 90 degrees: f = 1; aspect 2; near 1, far 3: (3 + 1) / (1 - 3) = -2 and 2 * 3 * 1 / (1 - 3) = -3.
    Matrix4<float> p = Matrix4<float>::perspective(pi / 2, 2, 1, 3);
    expectMatrixNear(p, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0});
    // The near plane's top right corner (2, 1, -1) lands on (1, 1, -1) after the division by w = 1; the
    // centre of the far plane on depth 1 (z 3, w 3).
    expectPointNear(p.transformPoint({2, 1, -1}), {1, 1, -1});
    EXPECT_NEAR(p.transformPoint({0, 0, -3}).z, 3.0f, 1e-6f);
}

TEST(MatrixTest, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ)
{
    // From (0, 0, 5) towards the origin: a plain translation by -5.
    expectMatrixNear(Matrix4<float>::lookAt({0, 0, 5}, {0, 0, 0}, {0, 1, 0}),
                     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1});
    // From (5, 0, 0): the side axis is -z, up stays y, the eye looks along -x.
    Matrix4<float> v = Matrix4<float>::lookAt({5, 0, 0}, {0, 0, 0}, {0, 2, 0});
    expectMatrixNear(v, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, -5, 0, 0, 0, 1});
    expectPointNear(v.transformPoint({5, 0, 0}), {0, 0, 0});
    expectPointNear(v.transformPoint({0, 0, 0}), {0, 0, -5});
    expectPointNear(v.transformPoint({0, 0, -1}), {1, 0, -5});
}

TEST(MatrixTest, OrthographicMapsTheBoxOntoTheUnitCube)
{
    // glOrtho(0, 200, 100, 0, -1, 1): pixels with y down.
    Matrix4<float> pixels = Matrix4<float>::orthographic(0, 200, 100, 0, -1, 1);
    expectMatrixNear(pixels, {0.01f, 0, 0, -1, 0, -0.02f, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1});
    expectPointNear(pixels.transformPoint({0, 0, 0}), {-1, 1, 0});
    expectPointNear(pixels.transformPoint({200, 100, 0}), {1, -1, 0});
    expectPointNear(pixels.transformPoint({100, 50, 0}), {0, 0, 0});
    // Depth: near 2 and far 6 land on -1 and 1 (the planes lie at z = -2 and z = -6).
    Matrix4<float> box = Matrix4<float>::orthographic(-1, 1, -1, 1, 2, 6);
    EXPECT_NEAR(box.transformPoint({0, 0, -2}).z, -1.0f, 1e-6f);
    EXPECT_NEAR(box.transformPoint({0, 0, -6}).z, 1.0f, 1e-6f);
}

TEST(MatrixTest, ScaleAndInverse)
{
    expectMatrixNear(Matrix4<float>::scale(2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    expectPointNear(Matrix4<float>::scale(2, -1, 0.5f).transformPoint({1, 2, 4}), {2, -2, 2});

    const Matrix4<float> identity = Matrix4<float>::identity();
    const Matrix4<float> invertible[] = {
        identity,
        Matrix4<float>::translation(1, 2, 3),
        Matrix4<float>::scale(2, 4, 0.5f),
        Matrix4<float>::rotation({1, 2, 3}, 0.7f) * Matrix4<float>::translation(-4, 5, 6),
        Matrix4<float>::perspective(pi / 3, 1.5f, 0.5f, 50),
        Matrix4<float>::orthographic(0, 640, 480, 0, -1, 1),
        Matrix4<float>::lookAt({3, 4, 5}, {0, 1, 0}, {0, 1, 0}) * Matrix4<float>::scale(1, 2, 3),
    };
    for (const Matrix4<float>& m : invertible) {
        std::optional<Matrix4<float>> inverse = m.inverse();
        ASSERT_TRUE(inverse);
        for (const Matrix4<float>& product : {*inverse * m, m * *inverse})
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(product.m[i], identity.m[i], 1e-4f) << "element " << i;
    }
    expectMatrixNear(*Matrix4<float>::translation(1, 2, 3).inverse(), Matrix4<float>::translation(-1, -2, -3).m);
    // A scaling by 0 flattens space, and a matrix with two equal rows has no inverse either.
    Matrix4<float> equalRows = Matrix4<float>::identity();
    equalRows(1, 0) = 1;
    equalRows(1, 1) = 0;
    for (const Matrix4<float>& singular : {Matrix4<float>::scale(1, 0, 1), equalRows, Matrix4<float>{}})
        EXPECT_FALSE(singular.inverse());
}
