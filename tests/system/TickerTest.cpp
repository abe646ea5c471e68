/*
 * Checks when a Ticker ticks, on which thread, and that stopping it really ends that thread.
 * CountingTicker records each tick from the ticker thread, and the test thread polls its atomic
 * counter to wait for progress. Tests of stopping compare the counter after a pause, or the thread
 * registry's count before and after, to catch late ticks and threads left behind.
 */
#include <tessera/system/Ticker.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace tessera::system {
namespace {

using Clock = std::chrono::steady_clock;

// Counts its ticks and remembers the thread they ran on.
class CountingTicker : public Ticker {
public:
    // Stops before this class's fields and its tick() go away; otherwise the ticker thread could
    // still call into an object that is partly destroyed.
    ~CountingTicker() override { stop(); }

    bool tick() override
    {
        if (ticks == 0)
            firstTick = Clock::now();
        lastTick = Clock::now();
        tickThread = Thread::current();
        // Raised last, so a thread that sees the new count also sees the times written before it,
        // although those are not atomic.
        ++ticks;
        return true;
    }

    // Has no time limit of its own; if ticks stop coming, the test's Watchdog is what guards the
    // wait. The result may exceed the count asked for.
    int waitForTicks(int count)
    {
        while (ticks < count)
            platform::sleep(1);
        return ticks;
    }

    std::atomic<int> ticks{0};
    std::atomic<Thread*> tickThread{nullptr};
    Clock::time_point firstTick;
    Clock::time_point lastTick;
};

std::uint32_t registryCount()
{
    Mutex::Lock lock(Thread::getRegistryLock());
    return Thread::getRegistry().getCount();
}

TEST(Ticker, ClassNameChains)
{
    Ticker ticker;
    EXPECT_EQ(ticker.getClassName(), "Object:Ticker");
    EXPECT_EQ(Ticker::TickerThread::staticClassName(), "Object:Thread:TickerThread");
    EXPECT_EQ(ticker.getPeriod(), 1000);
}

TEST(Ticker, TicksAtOnceThenEveryPeriodOnItsOwnThread)
{
    test::Watchdog watchdog;
    CountingTicker ticker;
    ticker.setPeriod(20);
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(ticker.start());
    ticker.waitForTicks(1);
    EXPECT_LT(ticker.firstTick - start, std::chrono::seconds(2));
    // The first tick comes at once, so eleven ticks span ten periods, nominally 200 ms.
    ticker.waitForTicks(11);
    // Stopping first means that lastTick is no longer being written when it is read below.
    ticker.stop();
    // Ten periods of 20 ms after the first tick; generous bounds for a loaded machine.
    auto span = ticker.lastTick - ticker.firstTick;
    EXPECT_GE(span, std::chrono::milliseconds(150));
    EXPECT_LT(span, std::chrono::seconds(10));
    Thread* tickThread = ticker.tickThread;
    EXPECT_NE(tickThread, Thread::current());
    EXPECT_EQ(tickThread->getClassName(), "Object:Thread:TickerThread");
}

TEST(Ticker, SetPeriodOnARunningTickerKeepsItsThread)
{
    test::Watchdog watchdog;
    CountingTicker ticker;
    EXPECT_EQ(ticker.setPeriod(10), 10);
    ticker.start();
    ticker.waitForTicks(3);
    Thread* before = ticker.tickThread;
    platform::ThreadId idBefore = before->getId();
    // The result depends on the state: an idle ticker answered with the period, 10, while a
    // running one answers 1.
    EXPECT_EQ(ticker.setPeriod(100), 1);
    int count = ticker.ticks;
    Clock::time_point start = Clock::now();
    ticker.waitForTicks(count + 4);
    // The re-armed timer fires at once, then every 100 ms: four ticks take at least about 300 ms.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(ticker.tickThread.load()->getId(), idBefore);
    ticker.stop();
}

TEST(Ticker, NoTickAfterStopReturns)
{
    test::Watchdog watchdog;
    CountingTicker ticker;
    ticker.setPeriod(1);
    ticker.start();
    ticker.waitForTicks(5);
    ticker.stop();
    EXPECT_FALSE(ticker.isTicking());
    // Read only after stop() has returned, so a tick that was under way is already counted and any
    // further one would show.
    int count = ticker.ticks;
    platform::sleep(50);
    EXPECT_EQ(ticker.ticks, count);
}

TEST(Ticker, StopOnANeverStartedTickerReturnsAtOnce)
{
    test::Watchdog watchdog;
    CountingTicker ticker;
    Clock::time_point start = Clock::now();
    ticker.stop();
    ticker.stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ticker.ticks, 0);
}

TEST(Ticker, CanBeStartedAgainAfterStop)
{
    test::Watchdog watchdog;
    CountingTicker ticker;
    ticker.setPeriod(5);
    ticker.start();
    ticker.waitForTicks(2);
    ticker.stop();
    // More than two ticks may have happened by now, so the second wait counts from the actual
    // number.
    int count = ticker.ticks;
    ticker.start();
    ticker.waitForTicks(count + 2);
    ticker.stop();
}

// stop() right after start(), before the ticker thread has run, must still end that thread.
TEST(Ticker, ManyStartStopCyclesNeitherHangNorTickLate)
{
    test::Watchdog watchdog(std::chrono::seconds(240), "start/stop cycles");
    std::uint32_t before = registryCount();
    CountingTicker ticker;
    ticker.setPeriod(1);
    for (int i = 0; i < 10000; ++i) {
        ticker.start();
        ticker.stop();
    }
    int count = ticker.ticks;
    platform::sleep(30);
    EXPECT_EQ(ticker.ticks, count);
    // Checked without polling, so stop() must have waited until each thread left the registry.
    EXPECT_EQ(registryCount(), before);
}

TEST(Ticker, DestroyingAStartedTickerEndsItsThread)
{
    test::Watchdog watchdog;
    std::uint32_t before = registryCount();
    for (int i = 0; i < 200; ++i) {
        CountingTicker* ticker = new CountingTicker;
        ticker->setPeriod(1);
        ticker->start();
        // Drops the only reference while the ticker runs; the destructor's stop() has to end the
        // thread before release() returns.
        ticker->release();
    }
    EXPECT_EQ(registryCount(), before);
}

} // namespace
} // namespace tessera::system
