/*
 * Checks a closed curve in space stored as Fourier coefficients, each a vector with one value per
 * axis. Index 0 is the constant term, which counts half; harmonic k has its cosine at 2k - 1 and
 * its sine at 2k, and the parameter t makes one full turn from 0 to 1. The tests compare
 * evaluation with a sum written out in double, then cover adding, scaling, copying and resizing.
 */
#include "Function.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessera;
using namespace tessera::demo;

namespace {

// Gives the axes different formulas so that mixed-up indices or axes show: with base 1.5, index 2
// holds (3.5, -3, 2).
Function sample(unsigned n, float base)
{
    Function f(n);
    for (unsigned i = 0; i < f.getCoefficientCount(); ++i)
        f[i] = {base + float(i), -base * float(i), 0.5f * float(i * i)};
    return f;
}

TEST(FunctionTest, ClassNameAndCoefficientCount)
{
    Function f(3);
    EXPECT_EQ(f.getClassName(), String("Object:Function"));
    EXPECT_EQ(f.harmonics, 3u);
    // A constant plus a cosine and a sine for each harmonic: 2 * 3 + 1 = 7.
    EXPECT_EQ(f.getCoefficientCount(), 7u);
}

TEST(FunctionTest, ConstantCurveIsHalfTheConstantTerm)
{
    Function f(0);
    f[0] = {2.0f, -4.0f, 6.0f};
    for (float t : {0.0f, 0.3f, 0.99f})
        EXPECT_EQ(f.evaluate(t), Vector3<float>(1.0f, -2.0f, 3.0f));
}

TEST(FunctionTest, EvaluateIsTheFourierSeries)
{
    const Function f = sample(3, 1.5f);
    for (float t : {0.0f, 0.125f, 0.4f, 0.77f}) {
        // The angle is rounded to float before it is widened, while the reference sum itself runs
        // in double.
        const double theta = double(float(t * 6.2831855f));
        for (int axis = 0; axis < 3; ++axis) {
            auto c = [&](unsigned i) { return axis == 0 ? f[i].x : axis == 1 ? f[i].y : f[i].z; };
            double expected = c(0) * 0.5;
            for (unsigned k = 1; k <= 3; ++k)
                expected += c(2 * k - 1) * std::cos(k * theta) + c(2 * k) * std::sin(k * theta);
            const Vector3<float> p = f.evaluate(t);
            const float got = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            EXPECT_NEAR(got, expected, 1e-3) << t << " axis " << axis;
        }
    }
}

TEST(FunctionTest, CurveIsClosed)
{
    const Function f = sample(3, -2.0f);
    for (float t : {0.0f, 0.25f, 0.6f}) {
        const Vector3<float> a = f.evaluate(t);
        // One full turn later the angle is a larger float and rounds differently, hence a
        // tolerance instead of equality.
        const Vector3<float> b = f.evaluate(t + 1.0f);
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
}

TEST(FunctionTest, PlusOfThreeAndTwoHarmonics)
{
    const Function three = sample(3, 1.0f);
    const Function two = sample(2, 10.0f);
    // Both orders are tried, because the result must take the longer length whichever operand has
    // it.
    for (const Function& sum : {three.plus(two), two.plus(three)}) {
        // Stops here on a wrong length, since the loop and the lines after it index up to 6.
        ASSERT_EQ(sum.harmonics, 3u);
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(sum[i], three[i] + two[i]) << i;
        // The last two coefficients come from the longer function alone.
        EXPECT_EQ(sum[5], three[5]);
        EXPECT_EQ(sum[6], three[6]);
    }
}

TEST(FunctionTest, ScaledMultipliesEveryCoefficient)
{
    const Function f = sample(2, 3.0f);
    const Function g = f.scaled(-0.4f);
    ASSERT_EQ(g.harmonics, 2u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(g[i], f[i] * -0.4f);
}

TEST(FunctionTest, AssignmentResizesAndCopies)
{
    Function target(1);
    const Function source = sample(3, 2.0f);
    target = source;
    ASSERT_EQ(target.harmonics, 3u);
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(target[i], source[i]);
    // Self-assignment must not lose the coefficients before they are copied.
    target = target;
    EXPECT_EQ(target[6], source[6]);
    const Function copy(source);
    EXPECT_EQ(copy[3], source[3]);
}

TEST(FunctionTest, ResizeKeepsCoefficientsOnlyForTheSameCount)
{
    Function f = sample(3, 1.0f);
    // A copy, not a reference, so resizing cannot alter the value compared against.
    const Vector3<float> kept = f[4];
    f.resize(3);
    EXPECT_EQ(f[4], kept);
    // After a real change of count only the sizes are checked; the old values are not promised.
    f.resize(1);
    EXPECT_EQ(f.harmonics, 1u);
    EXPECT_EQ(f.getCoefficientCount(), 3u);
}

} // namespace
