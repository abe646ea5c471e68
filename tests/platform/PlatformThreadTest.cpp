/*
 * Runs real threads through the platform's thread calls and checks what can be seen of them from
 * outside: their ids, their end and what they wrote. State reaches a routine through its one void*
 * argument or through statics. Where the argument points at a local of the test, the thread is
 * joined before that local goes out of scope, and plain results are read only after the join.
 */
#include <platform/Thread.h>
#include <platform/ThreadLocalSlot.h>

#include "support/StackUse.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessera::platform {
namespace {

// Both fields are atomic because a test may read them while the thread that fills them still
// exists, as the suspended-thread test does before it resumes the thread.
struct Visit {
    std::atomic<bool> called{false};
    std::atomic<ThreadId> seenId{0};
};

std::uint32_t record(void* argument)
{
    Visit* run = static_cast<Visit*>(argument);
    // The id is stored before the flag, so whoever sees called as true also sees the id.
    run->seenId = currentThreadId();
    run->called = true;
    return 0;
}

// A thread created with a stack size can use nearly all of it, well beyond the systems' defaults (8 MiB on
// Linux, 1 or 2 MiB on Windows).
TEST(PlatformThread, HoldsTheStackSizeItWasGiven)
{
    test::Watchdog watchdog;
    struct Use {
        std::size_t bytes;
        std::size_t result;
    } use{24u << 20, 0};
    auto deep = [](void* argument) -> std::uint32_t {
        Use* use = static_cast<Use*>(argument);
        use->result = test::useStack(use->bytes);
        return 0;
    };
    // The routine asks for 24 MiB of these 32, leaving 8 MiB for every other frame. A size that
    // was ignored would leave a default stack, which 24 MiB overruns.
    ThreadHandle thread = createThread(deep, &use, false, nullptr, 32u << 20);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(joinThread(thread));
    EXPECT_GT(use.result, 1u);
    closeThread(thread);
}

TEST(PlatformThread, RunsTheRoutineWithItsOwnId)
{
    test::Watchdog watchdog;
    Visit run;
    ThreadId id = 0;
    ThreadHandle thread = createThread(record, &run, false, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(joinThread(thread));
    EXPECT_TRUE(run.called);
    EXPECT_EQ(run.seenId, id);
    EXPECT_NE(id, currentThreadId());
    // The handle can still be queried after the join; only closeThread ends its use.
    EXPECT_TRUE(hasThreadEnded(thread));
    closeThread(thread);
}

TEST(PlatformThread, SuspendedThreadWaitsForResume)
{
    test::Watchdog watchdog;
    Visit run;
    ThreadHandle thread = createThread(record, &run, true, nullptr);
    ASSERT_NE(thread, nullptr);
    // Gives a thread that wrongly started at once the time to set the flag; without the pause the
    // next check could pass by luck.
    sleep(30);
    EXPECT_FALSE(run.called);
    EXPECT_FALSE(hasThreadEnded(thread));
    EXPECT_TRUE(resumeThread(thread));
    EXPECT_TRUE(joinThread(thread));
    EXPECT_TRUE(run.called);
    closeThread(thread);
}

TEST(PlatformThread, JoinCanBeRepeatedAndShared)
{
    test::Watchdog watchdog;
    Visit run;
    // Created suspended, so it cannot end before the joiners exist and they have a live thread to
    // wait for.
    ThreadHandle thread = createThread(record, &run, true, nullptr);
    std::atomic<int> joined{0};
    auto join = [](void* argument) -> std::uint32_t {
        auto* pair = static_cast<std::pair<ThreadHandle, std::atomic<int>*>*>(argument);
        if (joinThread(pair->first))
            ++*pair->second;
        return 0;
    };
    // All three joiners share this pair: they only read it, and the counter it points to is
    // atomic.
    std::pair<ThreadHandle, std::atomic<int>*> argument{thread, &joined};
    std::vector<ThreadHandle> others;
    for (int i = 0; i < 3; ++i)
        others.push_back(createThread(join, &argument, false, nullptr));
    resumeThread(thread);
    for (ThreadHandle other : others) {
        EXPECT_TRUE(joinThread(other));
        closeThread(other);
    }
    EXPECT_EQ(joined, 3);
    // A fourth join, after the thread has ended and three others have joined it, still succeeds.
    EXPECT_TRUE(joinThread(thread));
    closeThread(thread);
}

TEST(PlatformThread, CurrentAndForeignThreadsCannotBeJoined)
{
    ThreadHandle self = duplicateCurrentThread();
    // A thread waiting for its own end would never return, so the join must refuse at once.
    EXPECT_FALSE(joinThread(self));
    EXPECT_FALSE(hasThreadEnded(self));
    closeThread(self);
    EXPECT_FALSE(joinThread(nullptr));
}

TEST(PlatformThread, IdsAreUniqueAndStable)
{
    test::Watchdog watchdog;
    EXPECT_NE(currentThreadId(), 0u);
    EXPECT_EQ(currentThreadId(), currentThreadId());
    // Each thread is closed before the next starts, so an id handed out again after its thread
    // ended shows up as a duplicate.
    std::vector<ThreadId> ids;
    for (int i = 0; i < 20; ++i) {
        Visit run;
        ThreadId id = 0;
        ThreadHandle thread = createThread(record, &run, false, &id);
        joinThread(thread);
        closeThread(thread);
        ids.push_back(id);
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]);
}

TEST(PlatformThread, ClosingWithoutJoinLetsTheThreadFinish)
{
    test::Watchdog watchdog;
    // Static, so the lambda reaches it without a capture and it outlives a thread that nobody
    // joins.
    static std::atomic<bool> finished{false};
    auto slow = [](void*) -> std::uint32_t {
        sleep(20);
        finished = true;
        return 0;
    };
    closeThread(createThread(slow, nullptr, false, nullptr));
    while (!finished)
        sleep(1);
}

// The exit callback gets each ended thread's own value, for threads the platform started and for others
// alike; a thread that stored nothing is not reported.
TEST(PlatformThread, ASlotReportsTheValueOfEachThreadThatEnds)
{
    test::Watchdog watchdog;
    struct Ending {
        void* value = nullptr;
    };
    static std::atomic<int> reports{0};
    static Ending endings[3];
    static ThreadLocalSlot* slot = new ThreadLocalSlot([](void* value) {
        Ending* ending = static_cast<Ending*>(value);
        // The object records its own address, so a field equal to &endings[i] proves that the
        // callback received exactly that thread's value.
        ending->value = value;
        reports.fetch_add(1);
    });
    // Statics keep their values when the test is repeated in one process, so the count and the
    // records start afresh here.
    reports = 0;
    for (Ending& ending : endings)
        ending.value = nullptr;
    ThreadHandle thread = createThread(
        [](void*) -> std::uint32_t {
            slot->set(&endings[0]);
            return 0;
        },
        nullptr, false, nullptr);
    joinThread(thread);
    closeThread(thread);
    std::thread([] { slot->set(&endings[1]); }).join();
    // Reads the slot without storing, so the count stays at 2.
    std::thread([] { slot->get(); }).join();
    EXPECT_EQ(reports.load(), 2);
    EXPECT_EQ(endings[0].value, &endings[0]);
    EXPECT_EQ(endings[1].value, &endings[1]);
    EXPECT_EQ(endings[2].value, nullptr);
}

} // namespace
} // namespace tessera::platform
