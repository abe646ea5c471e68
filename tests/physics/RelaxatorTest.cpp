/*
 * Checks the relaxator against values worked out by hand: defaults, both stiffness modes, damping,
 * gravity, pinned weights, spring chains and degenerate springs. Most tests build a small network
 * on the fixture's relaxator, take one step with countingCallback and read the springs and
 * weights. The callback moves the weights and leaves its count and last step size in two globals,
 * which SetUp resets. Tests that loop over stiffness call setWeightCount again in each round to
 * start from a fresh network.
 */
#include "ReferenceStep.h"

#include <tessera/physics/Relaxator.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tessera::physics {
namespace {

using testing::moveWeight;
using testing::TestRelaxator;
using testing::TestSpring;
using testing::TestWeight;

int callbackCalls = 0;
// Negative until the callback has run, as no test passes a negative step.
float callbackDt = -1.0f;

// Notes the call before moving the weight, so the count equals the number of free weights stepped.
TestWeight& countingCallback(TestWeight& w, float& dt)
{
    ++callbackCalls;
    callbackDt = dt;
    return moveWeight(w, dt);
}

class RelaxatorTest : public ::testing::Test {
protected:
    // The counters are globals and outlast the fixture object, so without this a test would see
    // the counts of the one before.
    void SetUp() override
    {
        callbackCalls = 0;
        callbackDt = -1.0f;
    }

    // Two weights joined by one spring of rest length 1, first end at (2, 0, 0), second at the origin.
    void stretchedPair(float relaxatorStiffness)
    {
        r.setWeightCount(2);
        r.connect(0, 1, 1.0f);
        r.weights[0].position = {1.0f, 0.0f, 0.0f};
        // The rest length is taken while the ends are 1 apart; the move to x = 2 comes afterwards,
        // which leaves length 2 against rest length 1. Swapping the two would give an unstretched
        // spring.
        r.resetRestLengths();
        r.weights[0].position = {2.0f, 0.0f, 0.0f};
        r.stiffness = relaxatorStiffness;
    }

    TestRelaxator r;
};

TEST_F(RelaxatorTest, ClassNamesAndInitialState)
{
    EXPECT_EQ(r.getClassName(), String("Object:Relaxator"));
    EXPECT_EQ(TestWeight().getClassName(), String("Object:Weight"));
    EXPECT_EQ(TestSpring().getClassName(), String("Object:Spring"));
    EXPECT_EQ(r.stiffness, 0.0f);
    EXPECT_EQ(r.damping, 0.0f);
    EXPECT_EQ(r.gravity, Vector3<float>(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(r.weights.getCount(), 0u);
    EXPECT_EQ(r.springs.getCount(), 0);

    // These defaults let the per-spring example below work with mass 1 and constant 1 without
    // setting either.
    TestWeight w;
    EXPECT_EQ(w.mass, 1.0f);
    EXPECT_EQ(w.factor, 1.0f);
    EXPECT_EQ(w.firstSpring, nullptr);
    EXPECT_FALSE(w.fixed);
    TestSpring s;
    EXPECT_EQ(s.stiffness, 1.0f);
    EXPECT_EQ(s.first, nullptr);
    EXPECT_EQ(s.second, nullptr);
}

// Both modes are tried, since the stiffness picks a different branch even when there is nothing to
// step.
TEST_F(RelaxatorTest, EmptyRelaxDoesNothing)
{
    r.relax(countingCallback, 0.025f);
    r.stiffness = 60.0f;
    r.relax(countingCallback, 0.025f);
    EXPECT_EQ(callbackCalls, 0);
}

// With dt 0.5 gravity adds -5 to z, so 3 becomes -2. The position then moves by half the new
// velocity, giving (0.5, 1, -1) and showing that velocity is updated before position. Three
// weights in two modes make six callbacks.
TEST_F(RelaxatorTest, WeightsWithoutSpringsGetDecayAndGravity)
{
    for (float stiffness : {0.0f, 60.0f}) {
        r.setWeightCount(3);
        r.stiffness = stiffness;
        r.damping = 0.0f;
        r.gravity = {0.0f, 0.0f, -10.0f};
        r.weights[1].velocity = {1.0f, 2.0f, 3.0f};
        r.relax(countingCallback, 0.5f);
        // Damping 0 gives a decay of exactly 1; gravity adds dt · g.
        EXPECT_EQ(r.weights[1].velocity, Vector3<float>(1.0f, 2.0f, -2.0f));
        EXPECT_EQ(r.weights[1].position, Vector3<float>(0.5f, 1.0f, -1.0f));
        EXPECT_EQ(callbackDt, 0.5f);
    }
    EXPECT_EQ(callbackCalls, 6);
}

TEST_F(RelaxatorTest, DampingDecaysByExp)
{
    r.setWeightCount(1);
    r.damping = 0.2f;
    r.stiffness = 60.0f;
    r.weights[0].velocity = {1.0f, 0.0f, 0.0f};
    r.relax(countingCallback, 0.025f);
    // Compared exactly, so the expected value has to be computed in float as well; the factor is
    // about 0.995.
    EXPECT_EQ(r.weights[0].velocity.x, std::exp(-0.025f * 0.2f));
}

// Length 2 and rest length 1 give f = (1 - 2) / 2 · 1 · 0.1 = -0.05, and times the difference (2,
// 0, 0) an impulse of -0.1. The first end adds it and the second subtracts it, so they approach.
// The stored length is the one before the move.
TEST_F(RelaxatorTest, PerSpringExample)
{
    stretchedPair(0.0f);
    r.relax(countingCallback, 0.1f);
    const TestSpring& s = *r.springs.begin();
    EXPECT_FLOAT_EQ(s.impulse.x, -0.1f);
    EXPECT_EQ(s.impulse.y, 0.0f);
    EXPECT_EQ(s.impulse.z, 0.0f);
    EXPECT_EQ(s.length, 2.0f);
    EXPECT_FLOAT_EQ(r.weights[0].velocity.x, -0.1f);
    EXPECT_FLOAT_EQ(r.weights[1].velocity.x, 0.1f);
}

// The constant 3 triples the factor to -0.15, and the difference of 2 makes that an impulse of
// -0.3.
TEST_F(RelaxatorTest, PerSpringModeUsesSpringStiffnessAndMass)
{
    stretchedPair(0.0f);
    r.springs.begin()->stiffness = 3.0f;
    r.weights[0].mass = 2.0f;
    r.weights[1].mass = 0.5f;
    r.relax(countingCallback, 0.1f);
    // e = (-0.3, 0, 0): the first end gains e / 2, the second loses e / 0.5.
    EXPECT_FLOAT_EQ(r.weights[0].velocity.x, -0.15f);
    EXPECT_FLOAT_EQ(r.weights[1].velocity.x, 0.6f);
}

TEST_F(RelaxatorTest, AnyNonZeroStiffnessSelectsUniformMode)
{
    // Uniform mode ignores the springs' own constants and the masses: f = (L - rest) / L · dt · K.
    for (float k : {60.0f, -60.0f}) {
        stretchedPair(k);
        // This constant and the mass below would change the result if uniform mode used them.
        r.springs.begin()->stiffness = 7.0f;
        r.weights[0].mass = 5.0f;
        r.relax(countingCallback, 0.1f);
        // 2 is the distance along x and 0.5 the stretch over the length. For k = 60 this makes 6,
        // so the ends gain -6 and 6 and approach; for -60 they are pushed apart.
        const float e = 2.0f * (0.5f * (0.1f * k));
        EXPECT_FLOAT_EQ(r.springs.begin()->impulse.x, e) << k;
        EXPECT_FLOAT_EQ(r.weights[0].velocity.x, -e) << k;
        EXPECT_FLOAT_EQ(r.weights[1].velocity.x, e) << k;
    }
}

// The 3-4-5 triangle makes the length exactly 5 in float, so the stretch is exactly 0 and plain
// equality can be used.
TEST_F(RelaxatorTest, SpringAtRestLengthGivesNoImpulse)
{
    for (float k : {0.0f, 60.0f}) {
        r.setWeightCount(2);
        r.connect(0, 1, 1.0f);
        r.weights[0].position = {3.0f, 4.0f, 0.0f};
        r.resetRestLengths();
        r.stiffness = k;
        r.relax(countingCallback, 0.025f);
        EXPECT_EQ(r.springs.begin()->impulse, Vector3<float>(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.springs.begin()->length, 5.0f);
        EXPECT_EQ(r.weights[0].position, Vector3<float>(3.0f, 4.0f, 0.0f));
    }
}

// Pinning stops damping, gravity and the callback, but not the spring pass. With mass 1 the first
// end adds the impulse in per-spring mode and subtracts it in uniform mode, hence the sign that
// depends on k in the velocity check.
TEST_F(RelaxatorTest, AllFixedMovesNothingButWritesSprings)
{
    for (float k : {0.0f, 60.0f}) {
        stretchedPair(k);
        r.weights[0].fixed = true;
        r.weights[1].fixed = true;
        r.gravity = {0.0f, -9.8f, 0.0f};
        r.relax(countingCallback, 0.1f);
        EXPECT_EQ(callbackCalls, 0);
        EXPECT_EQ(r.weights[0].position, Vector3<float>(2.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.weights[1].position, Vector3<float>(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.springs.begin()->length, 2.0f);
        EXPECT_NE(r.springs.begin()->impulse.x, 0.0f);
        // Fixed weights still collect the impulses, undamped and without gravity.
        EXPECT_EQ(r.weights[0].velocity.x, k == 0.0f ? r.springs.begin()->impulse.x : -r.springs.begin()->impulse.x);
        EXPECT_EQ(r.weights[0].velocity.y, 0.0f);
    }
}

TEST_F(RelaxatorTest, ZeroStepChangesNoPosition)
{
    for (float k : {0.0f, 60.0f}) {
        stretchedPair(k);
        // Gives the weight a velocity that would show as movement if the step size were not
        // applied.
        r.weights[1].velocity = {1.0f, 1.0f, 1.0f};
        r.relax(countingCallback, 0.0f);
        EXPECT_EQ(r.weights[0].position, Vector3<float>(2.0f, 0.0f, 0.0f));
        EXPECT_EQ(r.weights[1].position, Vector3<float>(0.0f, 0.0f, 0.0f));
    }
}

// connect puts a new spring at the head of the chains of both its ends. Weight 0 therefore leads
// to the second spring, from there through nextOfFirst to the first, and then to null. Which link
// to follow depends on whether the weight is the spring's first or second end.
TEST_F(RelaxatorTest, ChainsAfterTwoConnects)
{
    r.setWeightCount(3);
    r.connect(0, 1, 1.0f);
    r.connect(0, 2, 1.0f);
    auto it = r.springs.begin();
    TestSpring* first = &*it;
    ++it;
    TestSpring* second = &*it;
    EXPECT_EQ(r.weights[0].firstSpring, second);
    EXPECT_EQ(second->first, &r.weights[0]);
    EXPECT_EQ(second->nextOfFirst, first);
    EXPECT_EQ(first->nextOfFirst, nullptr);
    EXPECT_EQ(r.weights[1].firstSpring, first);
    EXPECT_EQ(first->nextOfSecond, nullptr);
    EXPECT_EQ(r.weights[2].firstSpring, second);
    EXPECT_EQ(second->nextOfSecond, nullptr);
}

// The distances are 5, from (0, 3, 4) to the origin, and 4, along z. Weight 0 is pinned to show
// that its velocity is cleared as well.
TEST_F(RelaxatorTest, ResetRestLengthsFreezesShapeAndStopsEveryWeight)
{
    r.setWeightCount(3);
    r.connect(0, 1, 1.0f);
    r.connect(1, 2, 1.0f);
    r.weights[1].position = {0.0f, 3.0f, 4.0f};
    r.weights[2].position = {0.0f, 3.0f, 0.0f};
    for (TestWeight& w : r.weights)
        w.velocity = {1.0f, 2.0f, 3.0f};
    r.weights[0].fixed = true;
    r.resetRestLengths();
    auto it = r.springs.begin();
    EXPECT_EQ(it->restLength, 5.0f);
    EXPECT_EQ(it->length, 5.0f);
    ++it;
    EXPECT_EQ(it->restLength, 4.0f);
    for (const TestWeight& w : r.weights)
        EXPECT_EQ(w.velocity, Vector3<float>(0.0f, 0.0f, 0.0f));
}

TEST_F(RelaxatorTest, SetWeightCountStartsOver)
{
    r.setWeightCount(4);
    r.connect(0, 1, 1.0f);
    r.weights[2].fixed = true;
    r.weights[2].position = {1.0f, 1.0f, 1.0f};
    r.setWeightCount(2);
    EXPECT_EQ(r.springs.getCount(), 0);
    ASSERT_EQ(r.weights.getCount(), 2u);
    EXPECT_FALSE(r.weights[1].fixed);
    // The old chain head would point at a spring that is gone from the list.
    EXPECT_EQ(r.weights[0].firstSpring, nullptr);
    r.stiffness = 60.0f;
    r.relax(countingCallback, 0.025f);
    EXPECT_EQ(callbackCalls, 2);
}

// A spring whose ends coincide would divide by zero; it gets no force for that step instead, in both modes,
// and nothing turns into NaN.
TEST_F(RelaxatorTest, ZeroLengthSpringExertsNoForce)
{
    for (float k : {0.0f, 60.0f}) {
        r.setWeightCount(3);
        r.connect(0, 1, 1.0f);
        r.connect(1, 2, 1.0f);
        r.connect(2, 2, 1.0f); // both ends the same weight
        r.weights[2].position = {1.0f, 0.0f, 0.0f};
        r.resetRestLengths();
        r.weights[1].position = {0.0f, 0.0f, 0.0f}; // now coincides with weight 0
        r.stiffness = k;
        // Several steps, because a NaN in a velocity reaches the positions and lengths of the next
        // step.
        for (int step = 0; step < 3; ++step)
            r.relax(countingCallback, 0.025f);
        for (const TestSpring& s : r.springs) {
            EXPECT_FALSE(std::isnan(s.impulse.x)) << k;
            EXPECT_FALSE(std::isnan(s.length)) << k;
        }
        EXPECT_EQ(r.springs.begin()->impulse, Vector3<float>(0.0f, 0.0f, 0.0f));
        for (const TestWeight& w : r.weights) {
            EXPECT_TRUE(std::isfinite(w.position.x) && std::isfinite(w.velocity.x)) << k;
        }
    }
}

// Moving the weights is the callback's work. Without one the impulse of 6 still reaches the
// velocities, but the positions stay.
TEST_F(RelaxatorTest, NullCallbackOnlyUpdatesVelocities)
{
    stretchedPair(60.0f);
    r.relax(nullptr, 0.1f);
    EXPECT_NE(r.weights[0].velocity.x, 0.0f);
    EXPECT_EQ(r.weights[0].position, Vector3<float>(2.0f, 0.0f, 0.0f));
}

} // namespace
} // namespace tessera::physics
