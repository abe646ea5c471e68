/*
 * Checks that a critical section can be entered again by the thread that holds it and keeps other
 * threads out. The tests with threads join them before reading results, under a watchdog that ends
 * a hang.
 */
#include <platform/CriticalSection.h>
#include <platform/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

namespace tessera::platform {
namespace {

TEST(CriticalSection, IsReentrantOnTheOwningThread)
{
    CriticalSection section;
    section.enter();
    EXPECT_TRUE(section.tryEnter());
    // Each successful enter or tryEnter needs its own leave.
    section.leave();
    section.leave();
}

struct Shared {
    CriticalSection section;
    long counter = 0;
};

std::uint32_t addMany(void* argument)
{
    Shared* shared = static_cast<Shared*>(argument);
    for (int i = 0; i < 100000; ++i) {
        shared->section.enter();
        shared->section.enter();
        // A plain increment of a plain long: without exclusion, updates from the four threads
        // could be lost. The nested enter also shows that the first leave does not yet release the
        // section.
        ++shared->counter;
        shared->section.leave();
        shared->section.leave();
    }
    return 0;
}

TEST(CriticalSection, ExcludesOtherThreads)
{
    test::Watchdog watchdog;
    Shared shared;
    ThreadHandle threads[4];
    for (ThreadHandle& thread : threads)
        thread = createThread(addMany, &shared, false, nullptr);
    for (ThreadHandle thread : threads) {
        joinThread(thread);
        closeThread(thread);
    }
    EXPECT_EQ(shared.counter, 400000);
}

TEST(CriticalSection, HeldSectionRefusesAnotherThread)
{
    test::Watchdog watchdog;
    CriticalSection section;
    section.enter();
    struct Result {
        CriticalSection* section;
        // Starts as true, so the test fails if the thread never writes its answer.
        bool entered;
    } result{&section, true};
    ThreadHandle thread = createThread(
        [](void* argument) -> std::uint32_t {
            Result* r = static_cast<Result*>(argument);
            r->entered = r->section->tryEnter();
            if (r->entered)
                r->section->leave();
            return 0;
        },
        &result, false, nullptr);
    // Joined while the section is still held; leaving it first could let the thread get in.
    joinThread(thread);
    closeThread(thread);
    section.leave();
    EXPECT_FALSE(result.entered);
}

} // namespace
} // namespace tessera::platform
