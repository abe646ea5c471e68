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
