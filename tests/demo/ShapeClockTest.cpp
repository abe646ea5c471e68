// The wire loop's clock on a clock of the test's own: it counts real time frame by frame, but a stall or a
// step of the clock underneath moves the film time by one bounded step at most, and the loop stays on its
// way from the source shape to the target.
#include "ShapeClock.h"
#include "Wire.h"

#include <platform/Time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera::demo::test {
namespace {

std::uint64_t testReading = 0;

std::uint64_t testClock()
{
    return testReading;
}

constexpr std::int64_t STEP = ShapeClock::MAX_STEP_MS;
constexpr std::int64_t HOUR = 3600 * 1000;
// Far enough from 0 that the clock can step back by an hour.
constexpr std::uint64_t ORIGIN = 100 * HOUR;

// A jump of the clock underneath between two frames, amid frames 20 ms apart.
struct Jump {
    const char* name;
    std::int64_t by; // milliseconds; 20 is an ordinary frame
    std::int64_t counted;
};

const Jump jumps[] = {
    {"an ordinary frame", 20, 20},   {"a slow frame", STEP, STEP}, {"a 10 s stall", 10000, STEP},
    {"an hour forward", HOUR, STEP}, {"20 s back", -20000, 0},     {"an hour back", -HOUR, 0},
};

TEST(ShapeClockTest, CountsRealTimeButAtMostOneStepPerUpdate)
{
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.name);
        testReading = ORIGIN;
        ShapeClock clock(1000, testClock);
        EXPECT_EQ(clock.getCurrent(), 1000);
        EXPECT_EQ(clock.getElapsed(), 0);
        testReading += 20;
        EXPECT_EQ(clock.update(), 1020);
        testReading += std::uint64_t(jump.by);
        EXPECT_EQ(clock.update(), 1020 + jump.counted);
        EXPECT_EQ(clock.getElapsed(), jump.counted);
        // Then it goes on from where it was at the clock's own pace.
        testReading += 20;
        EXPECT_EQ(clock.update(), 1040 + jump.counted);
        EXPECT_EQ(clock.getElapsed(), 20);
    }
}

TEST(ShapeClockTest, ResetStartsFromTheReadingAtThatMoment)
{
    testReading = ORIGIN;
    ShapeClock clock(0, testClock);
    testReading += 30;
    clock.update();
    testReading += 5000; // passes unseen before the reset
    clock.reset(-200);
    EXPECT_EQ(clock.getCurrent(), -200);
    EXPECT_EQ(clock.getElapsed(), 0);
    testReading += 40;
    EXPECT_EQ(clock.update(), -160);
}

TEST(ShapeClockTest, TheSystemsClockMovesForwardWithRealTime)
{
    ShapeClock clock(0);
    std::int64_t last = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock.update();
        ASSERT_GE(now, last);
        last = now;
    }
    const std::uint64_t before = platform::getMonotonicMilliseconds();
    while (platform::getMonotonicMilliseconds() - before < 30) {}
    EXPECT_GE(clock.update(), last + 30);
}

// Whether every coefficient of the loop lies between those of the source and the target shape, as a blend
// with weights in [0, 1] does (rounding aside).
::testing::AssertionResult onTheWayFromSourceToTarget()
{
    if (wireShape.harmonics != sourceShape.harmonics || wireShape.harmonics != targetShape.harmonics)
        return ::testing::AssertionFailure() << "the shapes have different harmonics";
    const auto components = [](const Vector3<float>& v) { return std::array<float, 3>{v.x, v.y, v.z}; };
    for (unsigned i = 0; i < wireShape.getCoefficientCount(); ++i) {
        const auto ws = components(wireShape[i]), ss = components(sourceShape[i]), ts = components(targetShape[i]);
        for (int axis = 0; axis < 3; ++axis) {
            const float w = ws[axis], s = ss[axis], t = ts[axis];
            const float slack = 1e-5f * std::max(std::fabs(s), std::fabs(t)) + 1e-6f;
            if (w < std::min(s, t) - slack || w > std::max(s, t) + slack)
                return ::testing::AssertionFailure() << "coefficient " << i << " axis " << axis << ": " << w
                                                     << " is not between " << s << " and " << t;
        }
    }
    return ::testing::AssertionSuccess();
}

// The frames of the demo, 20 ms apart on the test's clock, with the clock jumping once amid them.
class WireClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shapeGenerator = Normal();
        testReading = ORIGIN;
        shapeClock.setSource(testClock);
        startWire(static_cast<FilmRelaxator*>(nullptr));
    }
    void TearDown() override { shapeClock.setSource(platform::getMonotonicMilliseconds); }

    // Runs frames 20 ms apart, checking the loop after each; stops at the first fault.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            testReading += 20;
            ASSERT_NO_FATAL_FAILURE(frame()) << "frame " << i;
        }
    }
    void frame()
    {
        const std::int64_t before = shapeClock.getCurrent();
        advanceWire();
        ASSERT_GE(shapeClock.getCurrent(), 0);
        ASSERT_LE(shapeClock.getCurrent(), SHAPE_PERIOD_MS);
        // The film time moved by one bounded step, or started the next morph with what was left over.
        const std::int64_t moved = shapeClock.getCurrent() - before;
        ASSERT_TRUE((moved >= 0 && moved <= STEP) || (moved < 0 && moved + SHAPE_PERIOD_MS <= STEP)) << moved;
        ASSERT_TRUE(onTheWayFromSourceToTarget());
    }
};

TEST_F(WireClockTest, AStallOrAClockStepResumesTheMorphWhereItWas)
{
    for (const Jump& jump : jumps) {
        SCOPED_TRACE(jump.name);
        SetUp();
        const Function firstTarget = targetShape;
        ASSERT_NO_FATAL_FAILURE(frames(100));
        ASSERT_EQ(shapeClock.getCurrent(), 2000);
        testReading += std::uint64_t(jump.by);
        ASSERT_NO_FATAL_FAILURE(frame());
        ASSERT_NO_FATAL_FAILURE(frames(100));
        // No shape was skipped: the morph towards the first target is still under way.
        EXPECT_EQ(shapeClock.getCurrent(), 4000 + jump.counted);
        EXPECT_TRUE(targetShape[1] == firstTarget[1]);
        // The morph still takes 5 seconds of 20 ms frames.
        ASSERT_NO_FATAL_FAILURE(frames(int(SHAPE_PERIOD_MS - shapeClock.getCurrent()) / 20));
        EXPECT_TRUE(targetShape[1] == firstTarget[1]);
        ASSERT_NO_FATAL_FAILURE(frames(1));
        EXPECT_FALSE(targetShape[1] == firstTarget[1]);
        EXPECT_EQ(shapeClock.getCurrent(), 20);
    }
}

} // namespace
} // namespace tessera::demo::test
