/*
 * Exercises arming, expiry and cancelling of WaitableTimer. set takes a due time and a period in
 * milliseconds, where a period of 0 gives a single expiry, and wait answers false when its limit
 * runs out first. The waits without a limit run under a Watchdog, so a lost wake-up ends the test.
 */
#include <platform/Thread.h>
#include <platform/WaitableTimer.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessera::platform {
namespace {

using Clock = std::chrono::steady_clock;

TEST(WaitableTimer, UnarmedTimerDoesNotExpire)
{
    WaitableTimer timer;
    EXPECT_FALSE(timer.wait(20));
}

TEST(WaitableTimer, DueAtOnceThenPeriodic)
{
    test::Watchdog watchdog;
    WaitableTimer timer;
    ASSERT_TRUE(timer.set(0, 10));
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(timer.wait());
    // Five expiries: one at once and four periods; generous upper bound for a loaded machine.
    auto elapsed = Clock::now() - start;
    // Four periods of 10 ms make 40 ms; the bound of 35 leaves some slack for timer rounding.
    EXPECT_GE(elapsed, std::chrono::milliseconds(35));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(timer.cancel());
}

TEST(WaitableTimer, ExpiryIsConsumedByOneWait)
{
    WaitableTimer timer;
    ASSERT_TRUE(timer.set(0, 0));
    EXPECT_TRUE(timer.wait(1000));
    EXPECT_FALSE(timer.wait(30));
}

TEST(WaitableTimer, MissedPeriodsCollapse)
{
    test::Watchdog watchdog;
    WaitableTimer timer;
    ASSERT_TRUE(timer.set(0, 50));
    sleep(300);
    // About six periods passed unwatched: one wait consumes them all, the next has to wait for a new one.
    EXPECT_TRUE(timer.wait(0));
    // Holds as long as no new 50 ms period ends between these two waits.
    EXPECT_FALSE(timer.wait(0));
    EXPECT_TRUE(timer.wait(5000));
}

TEST(WaitableTimer, CancelDisarmsAndDropsAPendingExpiry)
{
    WaitableTimer timer;
    ASSERT_TRUE(timer.set(0, 5));
    // Leaves expiries pending from 0, 5, 10 ms and so on, so that cancel has something to drop.
    sleep(20);
    EXPECT_TRUE(timer.cancel());
    // Spans eight of the former periods, so a timer still running would show here.
    EXPECT_FALSE(timer.wait(40));
}

TEST(WaitableTimer, ArmingFromAnotherThreadWakesTheWaiter)
{
    test::Watchdog watchdog;
    WaitableTimer timer;
    ThreadHandle thread = createThread(
        [](void* argument) -> std::uint32_t {
            // Lets the main thread block in wait first, so that set has to wake it. If set wins
            // the race, wait finds the expiry already there and the test still passes.
            sleep(20);
            static_cast<WaitableTimer*>(argument)->set(0, 0);
            return 0;
        },
        &timer, false, nullptr);
    EXPECT_TRUE(timer.wait());
    joinThread(thread);
    closeThread(thread);
}

TEST(WaitableTimer, DueTimeDelaysTheFirstExpiry)
{
    WaitableTimer timer;
    ASSERT_TRUE(timer.set(80, 0));
    // Ends well before the 80 ms due time; the second wait then covers the rest.
    EXPECT_FALSE(timer.wait(10));
    EXPECT_TRUE(timer.wait(5000));
}

} // namespace
} // namespace tessera::platform
