/*
 * Checks the mutual exclusion of Mutex and the set, consume and pulse rules of Signal with real
 * threads. Counter threads contend for one mutex around a plain counter, while a Waiter blocks on
 * a signal and raises a flag once it gets through. Tests that expect blocking look at that flag
 * after a short sleep, then signal so that the thread can be joined. Tests that might hang hold a
 * Watchdog.
 */
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/system/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessera::system {
namespace {

class Counter : public Thread {
public:
    Counter(Mutex& mutex, long& total) : mutex(mutex), total(total) {}
    bool run() override
    {
        for (int i = 0; i < 50000; ++i) {
            // The second lock is taken while the same thread holds the first, so a mutex that is
            // not reentrant would hang here. The increment is on a plain long and relies on the
            // mutex alone.
            Mutex::Lock outer(mutex);
            Mutex::Lock inner(mutex);
            ++total;
        }
        return true;
    }

private:
    Mutex& mutex;
    long& total;
};

TEST(Mutex, IsReentrantAndExcludesOtherThreads)
{
    test::Watchdog watchdog;
    Mutex mutex;
    EXPECT_TRUE(mutex.lock());
    EXPECT_TRUE(mutex.lock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    long total = 0;
    Counter a(mutex, total), b(mutex, total), c(mutex, total);
    a.start(false);
    b.start(false);
    c.start(false);
    a.join();
    b.join();
    c.join();
    // Three threads add 50000 each; a lost update would leave the total below 150000.
    EXPECT_EQ(total, 150000);
}

// Waits once on the signal with the chosen wait, then reports.
class Waiter : public Thread {
public:
    Waiter(Signal& signal, bool consuming) : signal(signal), consuming(consuming) {}
    bool run() override
    {
        waiting = true;
        if (consuming)
            signal.wait();
        else
            signal.waitWithoutReset();
        released = true;
        return true;
    }

    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};

private:
    Signal& signal;
    bool consuming;
};

TEST(Signal, SignalBeforeWaitIsConsumed)
{
    test::Watchdog watchdog;
    Signal signal;
    signal.signal();
    EXPECT_TRUE(signal.isSignalled());
    signal.wait();
    EXPECT_FALSE(signal.isSignalled());

    // The next wait blocks until the next signal.
    Waiter waiter(signal, true);
    waiter.start(true);
    // Gives the waiter time to reach its wait. A slow start cannot make the next check fail, since
    // the flag is then still false.
    platform::sleep(30);
    EXPECT_FALSE(waiter.released);
    signal.signal();
    waiter.join();
    EXPECT_TRUE(waiter.released);
    EXPECT_FALSE(signal.isSignalled());
}

TEST(Signal, WaitWithoutResetLeavesItSet)
{
    Signal signal;
    signal.signal();
    signal.waitWithoutReset();
    // The second wait returns only because the first left the signal set.
    signal.waitWithoutReset();
    EXPECT_TRUE(signal.isSignalled());
    signal.reset();
    EXPECT_FALSE(signal.isSignalled());
}

TEST(Signal, PulseWakesAWaiterAndLeavesNothingToConsume)
{
    test::Watchdog watchdog;
    Signal signal;
    Waiter waiter(signal, false);
    waiter.start(true);
    // A pulse sent before the waiter is inside its wait is lost, so pulses are repeated until one
    // gets it through.
    while (!waiter.released) {
        signal.pulse();
        platform::sleep(1);
    }
    waiter.join();
    EXPECT_FALSE(signal.isSignalled());

    // A pulse nobody waits for is gone: a later waiter blocks.
    signal.pulse();
    Waiter late(signal, true);
    late.start(true);
    platform::sleep(30);
    EXPECT_FALSE(late.released);
    signal.signal();
    late.join();
}

// A waiter that owns the signal may destroy it as soon as its wait returns, while the thread that set it is
// still on its way out of signal().
TEST(Signal, AReleasedWaiterMayDestroyTheSignalAtOnce)
{
    test::Watchdog watchdog(std::chrono::seconds(120));
    constexpr int rounds = 20000;
    std::atomic<Signal*> handedOver{nullptr};
    std::thread waiter([&] {
        for (int round = 0; round < rounds; ++round) {
            Signal* signal;
            // The exchange takes the pointer and leaves null, so each signal is taken once and the
            // main thread sees that the slot is free.
            while (!(signal = handedOver.exchange(nullptr, std::memory_order_acq_rel)))
                std::this_thread::yield();
            signal->waitWithoutReset();
            signal->release();
        }
    });
    for (int round = 0; round < rounds; ++round) {
        Signal* signal = new Signal;
        handedOver.store(signal, std::memory_order_release);
        signal->signal();
        // Waits only until the pointer is taken, not until the waiter is done. Without this the
        // next round could overwrite a signal that was never picked up.
        while (handedOver.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    waiter.join();
}

} // namespace
} // namespace tessera::system
