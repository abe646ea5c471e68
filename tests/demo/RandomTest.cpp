#include "Random.h"
#include "Normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace tessera;
using namespace tessera::demo;

namespace {

// The inverse of the generator's multiplier modulo 2^32, by Newton's iteration.
std::uint32_t inverseMultiplier()
{
    std::uint32_t x = Random::MULTIPLIER;
    for (int i = 0; i < 5; ++i)
        x *= 2u - Random::MULTIPLIER * x;
    return x;
}

// The state that makes the next state equal to target.
std::uint32_t stateBefore(std::uint32_t target)
{
    return (target - Random::INCREMENT) * inverseMultiplier();
}

TEST(RandomTest, ClassNames)
{
    EXPECT_EQ(Random().getClassName(), String("Object:Random"));
    EXPECT_EQ(Normal().getClassName(), String("Object:Random:Normal"));
}

TEST(RandomTest, SeedZeroSequence)
{
    Random random;
    EXPECT_EQ(random.uniform(), 2531011.0 / 2147483647.0);
    std::uint32_t state = 2531011;
    for (int i = 0; i < 100; ++i) {
        state = state * 214013u + 2531011u;
        ASSERT_EQ(random.uniform(), double(state & 0x7FFFFFFF) / 2147483647.0) << i;
        ASSERT_EQ(random.state, state);
    }
}

TEST(RandomTest, BothEndsOfTheRangeAreReached)
{
    Random random;
    random.state = stateBefore(0x7FFFFFFF);
    EXPECT_EQ(random.uniform(), 1.0);
    random.state = stateBefore(0x80000000u); // the high bit is dropped
    EXPECT_EQ(random.uniform(), 0.0);
}

TEST(NormalTest, VarianceSetsDeviation)
{
    Normal normal;
    EXPECT_EQ(normal.mean, 0.0f);
    EXPECT_EQ(normal.variance, 1.0f);
    EXPECT_EQ(normal.deviation, 1.0f);
    EXPECT_FALSE(normal.spareReady);
    normal.setVariance(16000.0f);
    EXPECT_EQ(normal.variance, 16000.0f);
    EXPECT_EQ(normal.deviation, std::sqrt(16000.0f));
    EXPECT_NEAR(normal.deviation, 126.4911f, 1e-4f);
}

// Box–Muller on the generator's own uniform deviates, computed here from the raw sequence.
TEST(NormalTest, PairsWithSpare)
{
    Normal normal;
    normal.setVariance(4.0f);
    normal.mean = 10.0f;
    std::uint32_t state = 0;
    auto uniform = [&state] {
        state = state * 214013u + 2531011u;
        return double(state & 0x7FFFFFFF) / 2147483647.0;
    };
    for (int pair = 0; pair < 50; ++pair) {
        const double u1 = uniform();
        const float u2 = float(uniform());
        const double r = 2.0 * std::sqrt(-2.0 * std::log(u1));
        const double theta = double(u2) * 6.283185307179586;
        ASSERT_EQ(normal.next(), float(10.0 + r * std::cos(theta))) << pair;
        EXPECT_TRUE(normal.spareReady);
        ASSERT_EQ(normal.next(), float(10.0 + r * std::sin(theta))) << pair;
        EXPECT_FALSE(normal.spareReady);
    }
    EXPECT_EQ(normal.state, state); // two uniform deviates per pair, none for the spare
}

TEST(NormalTest, DeviatesHaveTheirMeanAndVariance)
{
    Normal normal;
    normal.setVariance(16000.0f);
    double sum = 0.0, squares = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double x = normal.next();
        sum += x;
        squares += x * x;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 3.0);
    EXPECT_NEAR(squares / n - mean * mean, 16000.0, 800.0);
}

// A first uniform deviate of exactly 0 is not guarded: the radius, and with it the deviate, is infinite.
TEST(NormalTest, FirstDeviateOfZeroIsNotGuarded)
{
    Normal normal;
    normal.state = stateBefore(0);
    EXPECT_FALSE(std::isfinite(normal.next()));
}

} // namespace
