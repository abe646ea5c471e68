/*
 * The tests pin down an event that stays set until reset() and frees every waiter when set, while
 * a pulse frees only threads already waiting. Waiting threads run waitOnce, which reports through
 * the two atomic flags of a Waiter, one raised before it blocks and one after. The test thread
 * polls those flags to decide when to signal, and joins each thread before the Event and Waiter on
 * its stack go away.
 */
#include <platform/Event.h>
#include <platform/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tessera::platform {
namespace {

struct Waiter {
    Event* event;
    std::atomic<bool> waiting{false};
    std::atomic<bool> released{false};
};

std::uint32_t waitOnce(void* argument)
{
    Waiter* waiter = static_cast<Waiter*>(argument);
    // Raised before the blocking call, so true means the thread is about to wait, not that it is
    // already inside wait().
    waiter->waiting = true;
    waiter->event->wait();
    waiter->released = true;
    return 0;
}

TEST(Event, SetStaysSetUntilReset)
{
    Event event;
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(10));
    event.set();
    EXPECT_TRUE(event.isSet());
    event.wait();
    // A second wait after the first also succeeds, so waiting does not use up the signal.
    EXPECT_TRUE(event.wait(0));
    event.reset();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(10));
    EXPECT_TRUE(Event(true).isSet());
}

TEST(Event, SetReleasesEveryWaiter)
{
    test::Watchdog watchdog;
    Event event;
    Waiter waiters[3];
    ThreadHandle threads[3];
    for (int i = 0; i < 3; ++i) {
        waiters[i].event = &event;
        threads[i] = createThread(waitOnce, &waiters[i], false, nullptr);
    }
    for (Waiter& waiter : waiters)
        while (!waiter.waiting)
            sleep(1);
    // A thread that raised its flag but has not yet entered wait() is released too, because the
    // event stays set.
    event.set();
    for (int i = 0; i < 3; ++i) {
        joinThread(threads[i]);
        closeThread(threads[i]);
        EXPECT_TRUE(waiters[i].released);
    }
}

TEST(Event, PulseReleasesWaitersAndLeavesTheEventUnset)
{
    test::Watchdog watchdog;
    Event event;
    Waiter waiter;
    waiter.event = &event;
    ThreadHandle thread = createThread(waitOnce, &waiter, false, nullptr);
    // The waiter may not be inside wait() yet when a pulse comes; pulse until it is released.
    while (!waiter.released) {
        event.pulse();
        sleep(1);
    }
    joinThread(thread);
    closeThread(thread);
    EXPECT_FALSE(event.isSet());
}

TEST(Event, PulseWithoutWaitersIsLost)
{
    Event event;
    event.pulse();
    EXPECT_FALSE(event.isSet());
    EXPECT_FALSE(event.wait(20));
}

} // namespace
} // namespace tessera::platform
