/*
 * Checks how Timer's current, previous and elapsed values move with update() and reset(). An
 * update shifts the current value to previous and reads the clock anew, while a reset sets both to
 * the given value and counts on from there. Real sleeps supply the time that passes.
 */
#include <tessera/system/Timer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tessera::system;

// The timer reads the wall clock in milliseconds; bounds are generous for a loaded machine.

TEST(Timer, NamesItsClass)
{
    Timer timer;
    EXPECT_STREQ(timer.getClassName().getText(), "Object:Timer");
}

TEST(Timer, ResetThenUpdateReadsNearTheStart)
{
    Timer timer(0);
    EXPECT_EQ(timer.getCurrent(), 0);
    EXPECT_EQ(timer.getPrevious(), 0);
    EXPECT_EQ(timer.getElapsed(), 0);
    std::int64_t now = timer.update();
    EXPECT_GE(now, 0);
    EXPECT_LT(now, 500);
    EXPECT_EQ(timer.getCurrent(), now);
    EXPECT_EQ(timer.getElapsed(), now);
    EXPECT_EQ(timer.getPrevious(), 0);
}

TEST(Timer, StartsFromTheValueGiven)
{
    Timer timer(-2000);
    std::int64_t now = timer.update();
    EXPECT_GE(now, -2000);
    EXPECT_LT(now, -1500);
}

TEST(Timer, ElapsedIsTheTimeBetweenUpdates)
{
    Timer timer(0);
    std::int64_t first = timer.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::int64_t second = timer.update();
    EXPECT_EQ(timer.getPrevious(), first);
    EXPECT_EQ(timer.getElapsed(), second - first);
    // A little under the 100 ms slept, to allow for clock readings in whole milliseconds.
    EXPECT_GE(timer.getElapsed(), 95);
    EXPECT_LT(timer.getElapsed(), 2000);
}

TEST(Timer, ResetToFiveSecondsLessKeepsTheRest)
{
    Timer timer(0);
    Timer reference(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::int64_t before = timer.update();
    // With before at 20, the reset sets -4980; some 50 ms later the timer reads about -4930 and
    // the untouched reference about 70, still 5000 apart.
    timer.reset(before - 5000);
    EXPECT_EQ(timer.getCurrent(), before - 5000);
    EXPECT_EQ(timer.getElapsed(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::int64_t after = timer.update();
    std::int64_t unchanged = reference.update();
    EXPECT_GE(after, before - 5000 + 45) << "what it counted beyond the reset is kept";
    EXPECT_NEAR(double(unchanged - after), 5000.0, 20.0);
}

TEST(Timer, ResetAfterUpdatesClearsElapsed)
{
    Timer timer(0);
    timer.update();
    timer.reset(1000);
    EXPECT_EQ(timer.getCurrent(), 1000);
    // Previous is set along with current, so time from before the reset cannot show up as elapsed.
    EXPECT_EQ(timer.getPrevious(), 1000);
    EXPECT_EQ(timer.getElapsed(), 0);
}
