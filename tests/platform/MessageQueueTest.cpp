/*
 * Tests the per-thread message queue: posting from other threads, blocking retrieval, shutdown,
 * and posts to threads that have no queue or have ended. Most tests start a receiver thread, wait
 * for its ready event, post to its id, and end it with WM_QUIT. Results are inspected after
 * joining, which makes the receiver's unsynchronised records visible to the test thread. The last
 * two tests use the queue of the test thread itself.
 */
#include <platform/Event.h>
#include <platform/MessageQueue.h>
#include <platform/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tessera::platform {
namespace {

constexpr UINT TEST_MESSAGE = WM_USER + 7;

// A thread with a queue that records what getMessage hands it until WM_QUIT.
struct Receiver {
    Event ready;
    std::atomic<ThreadId> id{0};
    // Written by the receiver thread without a lock, so it may be read only after that thread has
    // been joined.
    std::vector<MSG> received;
    bool sawQuit = false;

    static std::uint32_t run(void* argument)
    {
        Receiver* receiver = static_cast<Receiver*>(argument);
        createMessageQueue();
        receiver->id = currentThreadId();
        // Set last: whoever wakes from ready finds both the queue and the id in place, and can
        // post at once.
        receiver->ready.set();
        MSG message;
        while (getMessage(message))
            receiver->received.push_back(message);
        // getMessage also returns false for a closed, empty queue, so the message itself shows
        // whether WM_QUIT ended the loop.
        receiver->sawQuit = message.message == WM_QUIT;
        return 0;
    }
};

TEST(MessageQueue, PostFailsWithoutAQueue)
{
    test::Watchdog watchdog;
    EXPECT_FALSE(postThreadMessage(0, TEST_MESSAGE, 0, 0));
    std::atomic<ThreadId> id{0};
    ThreadHandle thread = createThread(
        [](void* argument) -> std::uint32_t {
            static_cast<std::atomic<ThreadId>*>(argument)->store(currentThreadId());
            // Keeps the thread alive for a while, so that the post is tried on a running thread
            // that never created a queue.
            sleep(20);
            return 0;
        },
        &id, false, nullptr);
    while (id == 0)
        sleep(1);
    EXPECT_FALSE(postThreadMessage(id, TEST_MESSAGE, 0, 0));
    joinThread(thread);
    closeThread(thread);
}

TEST(MessageQueue, MessagesArriveInOrderAndQuitEndsTheLoop)
{
    test::Watchdog watchdog;
    Receiver receiver;
    ThreadHandle thread = createThread(Receiver::run, &receiver, false, nullptr);
    receiver.ready.wait();
    // The two parameters differ in sign, so swapped or truncated values would show: message 3
    // carries 3 and -3.
    for (WPARAM i = 0; i < 100; ++i)
        ASSERT_TRUE(postThreadMessage(receiver.id, TEST_MESSAGE, i, -static_cast<LPARAM>(i)));
    // Posted behind the 100 messages, so all of them are taken out first. WM_QUIT itself is not
    // recorded, which leaves exactly 100.
    ASSERT_TRUE(postThreadMessage(receiver.id, WM_QUIT, 0, 0));
    joinThread(thread);
    closeThread(thread);
    ASSERT_EQ(receiver.received.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i) {
        EXPECT_EQ(receiver.received[i].hwnd, nullptr);
        EXPECT_EQ(receiver.received[i].message, TEST_MESSAGE);
        EXPECT_EQ(receiver.received[i].wParam, i);
        EXPECT_EQ(receiver.received[i].lParam, -static_cast<LPARAM>(i));
    }
    EXPECT_TRUE(receiver.sawQuit);
}

TEST(MessageQueue, PostFailsOnceTheThreadHasEnded)
{
    test::Watchdog watchdog;
    Receiver receiver;
    ThreadHandle thread = createThread(Receiver::run, &receiver, false, nullptr);
    receiver.ready.wait();
    ThreadId id = receiver.id;
    ASSERT_TRUE(postThreadMessage(id, WM_QUIT, 0, 0));
    // The join guarantees that the thread has ended before the posts below are tried.
    joinThread(thread);
    closeThread(thread);
    EXPECT_FALSE(postThreadMessage(id, TEST_MESSAGE, 0, 0));
    EXPECT_FALSE(wakeThread(id));
}

// Queues outlive their threads and serve the next one: what is posted to the ended thread, also by a
// thread that posted to it before, must neither succeed nor reach the thread that took the queue over.
TEST(MessageQueue, AQueueTakenOverByANewThreadGetsNothingMeantForTheOldOne)
{
    test::Watchdog watchdog;
    Receiver ended;
    ThreadHandle first = createThread(Receiver::run, &ended, false, nullptr);
    ended.ready.wait();
    ThreadId endedId = ended.id;
    ASSERT_TRUE(postThreadMessage(endedId, TEST_MESSAGE, 1, 0));
    ASSERT_TRUE(postThreadMessage(endedId, WM_QUIT, 0, 0));
    joinThread(first);
    closeThread(first);
    ASSERT_EQ(ended.received.size(), 1u);

    // Created at full size and never grown, because the threads hold pointers to the elements.
    std::vector<Receiver> successors(4);
    std::vector<ThreadHandle> threads;
    for (Receiver& successor : successors) {
        threads.push_back(createThread(Receiver::run, &successor, false, nullptr));
        // All four successors stay alive together from here on, so whichever of them took over the
        // old queue is running when the stale post is made.
        successor.ready.wait();
    }
    EXPECT_FALSE(postThreadMessage(endedId, TEST_MESSAGE, 2, 0));
    EXPECT_FALSE(wakeThread(endedId));
    for (std::size_t i = 0; i < successors.size(); ++i) {
        ASSERT_TRUE(postThreadMessage(successors[i].id, TEST_MESSAGE, 100 + i, 0));
        ASSERT_TRUE(postThreadMessage(successors[i].id, WM_QUIT, 0, 0));
    }
    for (ThreadHandle thread : threads) {
        joinThread(thread);
        closeThread(thread);
    }
    for (std::size_t i = 0; i < successors.size(); ++i) {
        // A size of one rules out a stray message, and the value 100 + i could not be confused
        // with the stale 2.
        ASSERT_EQ(successors[i].received.size(), 1u) << "successor " << i;
        EXPECT_EQ(successors[i].received[0].wParam, 100 + i);
    }
}

// One message at a time, each answered before the next: the receiver is often between its last look at
// the queue and its wait when the next post comes, and must never sleep through it.
TEST(MessageQueue, APostAlwaysWakesAReceiverThatIsGoingToSleep)
{
    // A missed wake would leave the loop below blocked on answered, so the watchdog bounds the
    // wait, with a limit generous enough for 20000 round trips.
    test::Watchdog watchdog(std::chrono::seconds(120), "queue ping-pong");
    constexpr int rounds = 20000;
    struct Echo {
        Event ready;
        Event answered;
        std::atomic<ThreadId> id{0};
        std::atomic<int> count{0};
    } echo;
    ThreadHandle thread = createThread(
        [](void* argument) -> std::uint32_t {
            Echo* echo = static_cast<Echo*>(argument);
            createMessageQueue();
            echo->id = currentThreadId();
            echo->ready.set();
            MSG message;
            while (getMessage(message)) {
                echo->count.fetch_add(1);
                echo->answered.set();
            }
            return 0;
        },
        &echo, false, nullptr);
    echo.ready.wait();
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(postThreadMessage(echo.id, TEST_MESSAGE, 0, 0));
        echo.answered.wait();
        // Must come before the next post. The receiver sets answered again only after another
        // message, so a reset at this point cannot erase a newer answer.
        echo.answered.reset();
    }
    postThreadMessage(echo.id, WM_QUIT, 0, 0);
    joinThread(thread);
    closeThread(thread);
    EXPECT_EQ(echo.count.load(), rounds);
}

TEST(MessageQueue, ManyPostersLoseNothing)
{
    test::Watchdog watchdog;
    Receiver receiver;
    ThreadHandle thread = createThread(Receiver::run, &receiver, false, nullptr);
    receiver.ready.wait();
    constexpr int posters = 4;
    constexpr int perPoster = 20000;
    struct Poster {
        ThreadId target;
        // First value of this poster's own range, so that wParam alone identifies the sender and
        // its position.
        WPARAM base;
    };
    // Filled completely before any thread starts, since growing the vector would move the elements
    // the threads point to.
    std::vector<Poster> work;
    for (int p = 0; p < posters; ++p)
        work.push_back({receiver.id, static_cast<WPARAM>(p) * perPoster});
    std::vector<ThreadHandle> threads;
    for (Poster& poster : work)
        threads.push_back(createThread(
            [](void* argument) -> std::uint32_t {
                Poster* poster = static_cast<Poster*>(argument);
                for (int i = 0; i < perPoster; ++i)
                    postThreadMessage(poster->target, TEST_MESSAGE, poster->base + i, 0);
                return 0;
            },
            &poster, false, nullptr));
    // All posters must be finished before WM_QUIT is posted, or the receiver could stop with
    // messages still on their way.
    for (ThreadHandle poster : threads) {
        joinThread(poster);
        closeThread(poster);
    }
    postThreadMessage(receiver.id, WM_QUIT, 0, 0);
    joinThread(thread);
    closeThread(thread);
    ASSERT_EQ(receiver.received.size(), static_cast<std::size_t>(posters * perPoster));
    // Each poster's messages keep their order.
    std::vector<WPARAM> next(posters);
    for (int p = 0; p < posters; ++p)
        next[p] = static_cast<WPARAM>(p) * perPoster;
    for (const MSG& message : receiver.received) {
        // Division recovers the poster: 45000 / 20000 is 2, and that was its message number 5000.
        // Messages of different posters may interleave freely.
        int p = static_cast<int>(message.wParam / perPoster);
        EXPECT_EQ(message.wParam, next[p]++);
    }
}

TEST(MessageQueue, ClosedQueueRefusesPostsButKeepsWhatItHolds)
{
    createMessageQueue();
    ThreadId self = currentThreadId();
    ASSERT_TRUE(postThreadMessage(self, TEST_MESSAGE, 1, 0));
    // Closing stops new posts but discards nothing, so the message posted before it can still be
    // taken out.
    closeMessageQueue();
    EXPECT_FALSE(postThreadMessage(self, TEST_MESSAGE, 2, 0));
    MSG message;
    ASSERT_TRUE(peekMessage(message));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(peekMessage(message));
    // On a closed queue with nothing left, getMessage returns false instead of blocking for a
    // message that could never arrive.
    EXPECT_FALSE(getMessage(message));
}

TEST(MessageQueue, DispatchWithoutASourceAnswersZero)
{
    createMessageQueue();
    // The handle is an arbitrary value, not a window made here, and WM_PAINT is not a key message,
    // so there is nothing to translate.
    MSG message{reinterpret_cast<HWND>(0x1), WM_PAINT, 0, 0};
    EXPECT_EQ(dispatchMessage(message), 0);
    EXPECT_FALSE(translateMessage(message));
}

} // namespace
} // namespace tessera::platform
