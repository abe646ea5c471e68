/*
 * Exercises a message loop that runs on a thread of its own, from start through posting, sending,
 * quitting and restarting to destruction. Typically a test attaches a Recorder, starts the looper,
 * posts from the test thread and reads the recorder once the looper thread has ended. The fixture
 * compares message and thread counts around each test, so a lost record or a leftover thread fails
 * a test whose own checks pass. Stack handlers are declared before the looper, so the looper is
 * destroyed first.
 */
#include <tessera/application/Looper.h>
#include <tessera/application/Message.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/system/Thread.h>

#include "support/StackUse.h"
#include "support/Watchdog.h"

#include <platform/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace tessera::application {
namespace {

// The lock covers just the read, so the result is a snapshot that may be out of date by the time
// the caller uses it.
std::uint32_t registryCount()
{
    system::Mutex::Lock lock(system::Thread::getRegistryLock());
    return system::Thread::getRegistry().getCount();
}

// Polls with no time limit of its own. The lock is taken anew for each look, which lets a
// finishing thread change the registry in between.
void waitForRegistryCount(std::uint32_t count)
{
    while (registryCount() != count)
        platform::sleep(1);
}

// Handled on the looper thread only; the test reads it after quit() has joined that thread.
class Recorder : public Handler {
public:
    // The count is raised last, with release order: a thread that sees it through waitForHandled()
    // also sees the vector entries and whatever onHandle wrote.
    bool handle(Message* message) override
    {
        whats.push_back(message->getWhat());
        threads.push_back(system::Thread::current());
        threadIds.push_back(system::Thread::current()->getId());
        if (onHandle)
            onHandle(message);
        handledCount.fetch_add(1, std::memory_order_release);
        return true;
    }

    // The acquire load pairs with the release in handle(). Reaching more than count also ends the
    // wait.
    void waitForHandled(int count) const
    {
        while (handledCount.load(std::memory_order_acquire) < count)
            platform::sleep(1);
    }

    std::vector<std::uint32_t> whats;
    std::vector<system::Thread*> threads;
    // Kept beside the pointers because a new Thread object may get the address of a destroyed one,
    // so equal pointers need not mean the same thread.
    std::vector<platform::ThreadId> threadIds;
    // Optional; an empty function is skipped. It is read on the looper thread without a lock, so
    // set it before posting.
    std::function<void(Message*)> onHandle;
    std::atomic<int> handledCount{0};
};

class LooperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Baselines instead of zero, since the counters are shared by the whole process.
        messagesBefore = Message::getMessagesInUse();
        threadsBefore = registryCount();
    }
    void TearDown() override
    {
        // The test body's locals are gone by now, so a looper on the stack has already been
        // destroyed and must have returned its records.
        EXPECT_EQ(Message::getMessagesInUse(), messagesBefore);
        EXPECT_EQ(registryCount(), threadsBefore);
    }

    std::uint64_t messagesBefore = 0;
    std::uint32_t threadsBefore = 0;
};

TEST_F(LooperTest, ClassNameChains)
{
    Looper looper;
    EXPECT_EQ(looper.getClassName(), "Object:Handler:Messenger:Looper");
    EXPECT_EQ(Looper::LooperThread::staticClassName(), "Object:Thread:LooperThread");
    // True before start(), so this does not tell whether a thread is running.
    EXPECT_TRUE(looper.hasOwnThread());
    EXPECT_EQ(LOOPER_MESSAGE, 0x464u);
    EXPECT_EQ(LOOPER_PROBE, 0x465u);
}

TEST_F(LooperTest, StartRunsTheLoopOnTheLooperThread)
{
    test::Watchdog watchdog;
    Recorder recorder;
    Looper looper;
    looper.addHandler(&recorder);
    EXPECT_FALSE(looper.isRunning());
    EXPECT_FALSE(post(&recorder, 1));
    ASSERT_TRUE(looper.start());
    EXPECT_TRUE(looper.isRunning());
    // Remembered because getThread() is null after quit(). Later the address is compared but not
    // dereferenced.
    system::Thread* thread = looper.getThread();
    EXPECT_FALSE(looper.start());
    EXPECT_EQ(looper.getThread(), thread);
    EXPECT_TRUE(post(&recorder, 1));
    recorder.waitForHandled(1);
    EXPECT_TRUE(looper.quit());
    EXPECT_FALSE(looper.isRunning());
    EXPECT_EQ(looper.getThread(), nullptr);
    EXPECT_FALSE(looper.quit());
    ASSERT_EQ(recorder.threads.size(), 1u);
    EXPECT_EQ(recorder.threads[0], thread);
    EXPECT_NE(recorder.threads[0], system::Thread::current());
}

// Windows do their GL work on the looper thread; the driver's compiler needs more stack there than the
// systems give a thread by default.
TEST_F(LooperTest, LooperThreadHasTheStackOfAGlThread)
{
    test::Watchdog watchdog;
    Recorder recorder;
    std::size_t used = 0;
    // Asks for 12 << 20 = 12,582,912 bytes, 4 MiB below the 16 MiB minimum checked further down,
    // leaving room for the frames already on the stack.
    recorder.onHandle = [&used](Message*) { used = test::useStack(12u << 20); };
    Looper looper;
    looper.addHandler(&recorder);
    ASSERT_TRUE(looper.start());
    EXPECT_EQ(looper.getThread()->getStackSize(), Looper::LooperThread::STACK_SIZE);
    EXPECT_GE(Looper::LooperThread::STACK_SIZE, std::size_t(16) << 20);
    EXPECT_TRUE(post(&recorder, 1));
    recorder.waitForHandled(1);
    looper.quit();
    EXPECT_GT(used, 1u);
}

TEST_F(LooperTest, SendAndPostKeepPostingOrder)
{
    test::Watchdog watchdog;
    Recorder recorder;
    Looper looper;
    looper.addHandler(&recorder);
    looper.start();
    EXPECT_TRUE(post(&recorder, 1));
    // Sent from outside the looper thread, 2 must take its turn between 1 and 3 instead of
    // overtaking the queue.
    EXPECT_TRUE(recorder.send(&recorder, 2));
    EXPECT_TRUE(post(&recorder, 3));
    EXPECT_TRUE(looper.sendMessage(Message::create(4, &recorder)));
    // There is no wait before this, so the comparison below relies on quit() letting queued
    // messages be handled first.
    looper.quit();
    EXPECT_EQ(recorder.whats, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST_F(LooperTest, SendOnTheLooperThreadIsHandledAtOnce)
{
    test::Watchdog watchdog;
    Recorder first;
    Recorder second;
    Looper looper;
    looper.addHandler(&first);
    looper.addHandler(&second);
    bool handledInside = false;
    first.onHandle = [&](Message*) {
        EXPECT_TRUE(first.send(&second, 7));
        // Checked inside the handler: had send() merely queued the message, second.whats would
        // still be empty here.
        handledInside = second.whats == std::vector<std::uint32_t>{7};
    };
    looper.start();
    post(&first, 1);
    first.waitForHandled(1);
    looper.quit();
    EXPECT_TRUE(handledInside);
}

TEST_F(LooperTest, ParametersTravelWithTheMessageAndReturnToThePool)
{
    test::Watchdog watchdog;
    // The fixture counts messages but not parameters, so this test keeps its own baseline.
    std::uint64_t parametersBefore = Message::getParametersInUse();
    Recorder recorder;
    Looper looper;
    looper.addHandler(&recorder);
    int value = 0;
    recorder.onHandle = [&](Message* message) { value = message->find("value")->get<int>(); };
    looper.start();
    Message* message = Message::create(1, &recorder);
    message->addParameter("value", 1234);
    // Posting hands over the creator's reference; the test neither releases nor touches the
    // message afterwards.
    EXPECT_TRUE(post(message));
    looper.quit();
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(Message::getParametersInUse(), parametersBefore);
}

TEST_F(LooperTest, CanBeStartedAgainAfterQuit)
{
    test::Watchdog watchdog;
    Recorder recorder;
    Looper looper;
    looper.addHandler(&recorder);
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(looper.start());
        EXPECT_TRUE(post(&recorder, round));
        ASSERT_TRUE(looper.quit());
    }
    ASSERT_EQ(recorder.whats.size(), 50u);
    // Each start ran a new thread.
    EXPECT_NE(recorder.threadIds.front(), recorder.threadIds.back());
}

// quit() on the looper thread ends the loop there; a later post is refused and its record given back.
TEST_F(LooperTest, PostToAnEndedLooperThreadFailsAndKeepsThePool)
{
    test::Watchdog watchdog;
    Recorder recorder;
    Looper looper;
    looper.addHandler(&recorder);
    recorder.onHandle = [&](Message*) { EXPECT_TRUE(looper.quit()); };
    looper.start();
    system::Thread* thread = looper.getThread();
    post(&recorder, 1);
    // The pointer stays usable because the looper keeps its ended thread until quit() is called
    // from another one.
    while (thread->isRunning())
        platform::sleep(1);
    EXPECT_EQ(looper.getThread(), thread);
    std::uint64_t inUse = Message::getMessagesInUse();
    EXPECT_FALSE(post(&recorder, 2));
    EXPECT_FALSE(recorder.send(&recorder, 3));
    EXPECT_EQ(Message::getMessagesInUse(), inUse);
    // From another thread, quit collects the ended thread.
    EXPECT_TRUE(looper.quit());
    EXPECT_EQ(looper.getThread(), nullptr);
    EXPECT_FALSE(looper.quit());
    EXPECT_EQ(recorder.whats, std::vector<std::uint32_t>{1});
}

TEST_F(LooperTest, DestroyedFromAnotherThreadWhileRunning)
{
    test::Watchdog watchdog;
    Recorder* recorder = new Recorder;
    Looper* looper = new Looper;
    looper->addHandler(recorder);
    looper->start();
    for (int i = 0; i < 100; ++i)
        post(recorder, i);
    // Gives up the last reference without calling quit(), so destruction itself has to finish the
    // queue and end the thread.
    looper->release();
    // The messages posted before the destruction were handled before the thread ended.
    EXPECT_EQ(recorder->whats.size(), 100u);
    EXPECT_EQ(recorder->getMessenger(), nullptr);
    recorder->release();
}

TEST_F(LooperTest, DestroyedOnItsOwnThreadByItsLastRelease)
{
    test::Watchdog watchdog;
    static std::atomic<bool> destroyed{false};
    class TrackedLooper : public Looper {
    public:
        ~TrackedLooper() override { destroyed = true; }
    };
    Recorder* recorder = new Recorder;
    TrackedLooper* looper = new TrackedLooper;
    looper->addHandler(recorder);
    system::Signal go;
    recorder->onHandle = [looper, &go](Message* message) {
        if (message->getWhat() == 1) {
            // Holds the looper thread here until all 20 followers are queued. Otherwise the looper
            // could be destroyed while the test thread still posts to it.
            go.waitWithoutReset();
            looper->release();
        }
    };
    looper->start();
    post(recorder, 1);
    // Queued behind the release: they go back to the pool unhandled. Nothing may address the looper
    // once its last reference is given up.
    for (int i = 0; i < 20; ++i)
        post(recorder, 2);
    go.signal();
    // No looper is left to join through, so the registry falling back to its baseline marks the
    // thread's end. The recorder is read after that.
    waitForRegistryCount(threadsBefore);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(recorder->getMessenger(), nullptr);
    EXPECT_EQ(recorder->whats.front(), 1u);
    recorder->release();
}

// Eight threads post 100 000 messages each to a looper: every one is handled once, and the pool ends
// where it began.
TEST_F(LooperTest, StressManyPostersLoseNothing)
{
    test::Watchdog watchdog(std::chrono::seconds(280), "looper stress");
    constexpr std::uint32_t posters = 8;
    constexpr std::uint32_t perPoster = 100000;
    // One byte per message, 800,000 in all. Each number is unique: poster 3 with i = 5 marks entry
    // 300,005.
    std::vector<std::uint8_t> seen(posters * perPoster, 0);
    class CountingHandler : public Handler {
    public:
        explicit CountingHandler(std::vector<std::uint8_t>& seen) : seen(seen) {}
        bool handle(Message* message) override
        {
            // Needs no atomic, as the looper thread alone writes here and the test reads after
            // quit().
            ++seen[message->getWhat()];
            return true;
        }

    private:
        std::vector<std::uint8_t>& seen;
    } handler(seen);
    Looper looper;
    looper.addHandler(&handler);
    looper.start();
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (std::uint32_t p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            for (std::uint32_t i = 0; i < perPoster; ++i)
                if (!post(&handler, p * perPoster + i))
                    ++refused;
        });
    // Join before quit(), or late posts would be refused and counted as failures.
    for (std::thread& thread : threads)
        thread.join();
    looper.quit();
    EXPECT_EQ(refused, 0);
    std::size_t wrong = 0;
    // Catches both lost messages (0) and repeated ones (2 or more).
    for (std::uint8_t count : seen)
        wrong += count != 1;
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace tessera::application
