#include <tessera/application/Application.h>
#include <tessera/application/Message.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/system/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <platform/Fatal.h>
#include <platform/Thread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace tessera::application {
namespace {

// Records every message it handles, with the thread it was handled on.
class Recorder : public Handler {
public:
    // The code and thread are stored before onHandle runs, so a callback already finds its own
    // message in whats. The vectors have no lock: they are filled on the loop thread and read
    // there or after run() has returned.
    bool handle(Message* message) override
    {
        whats.push_back(message->getWhat());
        threads.push_back(system::Thread::current());
        if (onHandle)
            onHandle(message);
        return true;
    }

    std::vector<std::uint32_t> whats;
    std::vector<system::Thread*> threads;
    // May stay empty. It runs on the loop thread, inside handle(), so it can send, post or start
    // threads while the loop is known to be running.
    std::function<void(Message*)> onHandle;
};

// Counts the calls run() makes at its start and end. startResult is what started() answers, and
// false makes run() return false without entering the loop.
class CountingApplication : public Application {
public:
    bool started() override
    {
        ++startedCalls;
        return startResult;
    }
    bool quitting() override
    {
        ++quittingCalls;
        return true;
    }

    bool startResult = true;
    int startedCalls = 0;
    int quittingCalls = 0;
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { messagesBefore = Message::getMessagesInUse(); }
    void TearDown() override
    {
        // The application and everything left in its queue are gone by now.
        EXPECT_EQ(Message::getMessagesInUse(), messagesBefore);
    }

    // A baseline instead of zero, because the pool's count is static and shared by the tests in
    // the process.
    std::uint64_t messagesBefore = 0;
};

// A sent message goes ahead of those already posted: 1 and 2 are queued first, then 3 is sent, and
// the order handled is 3, 1, 2. The quit is posted, so it waits behind them.
TEST_F(ApplicationTest, SentMessagesComeBeforeEarlierPostsAndQuitComesAfterThem)
{
    // Declared first and so destroyed last, which keeps it in place while the application and
    // handlers are torn down.
    test::Watchdog watchdog;
    Recorder recorder;
    {
        // The block ends the application, and with it the unhandled message 4, while the recorder
        // that message addresses still exists.
        CountingApplication application;
        application.addHandler(&recorder);
        // The application's own postMessage queues a message before the loop runs, where post()
        // would refuse it.
        application.postMessage(Message::create(1, &recorder));
        application.postMessage(Message::create(2, &recorder));
        application.sendMessage(Message::create(3, &recorder));
        application.postMessage(Message::create(APPLICATION_QUIT, &application));
        // Behind the quit: never handled, but given back to the pool with the application.
        application.postMessage(Message::create(4, &recorder));
        EXPECT_TRUE(application.run());
        EXPECT_EQ(application.startedCalls, 1);
        EXPECT_EQ(application.quittingCalls, 1);
        EXPECT_EQ(recorder.whats, (std::vector<std::uint32_t>{3, 1, 2}));
        // run() makes the calling thread the loop thread and starts none of its own.
        EXPECT_EQ(recorder.threads[0], system::Thread::current());
        // Once the loop has ended, posts are refused again.
        EXPECT_FALSE(post(&recorder, 5));
    }
}

// An application that could not start does not wait for a quit that nobody will post.
TEST_F(ApplicationTest, StartedThatFailsEndsRunAtOnce)
{
    test::Watchdog watchdog;
    Recorder recorder;
    CountingApplication application;
    application.startResult = false;
    application.addHandler(&recorder);
    // Stays unhandled, as the loop is never entered. Its record must still return to the pool with
    // the application, which TearDown checks.
    application.postMessage(Message::create(1, &recorder));
    EXPECT_FALSE(application.run());
    EXPECT_EQ(application.startedCalls, 1);
    // quitting() belongs to a loop that ran, so a failed start does not call it.
    EXPECT_EQ(application.quittingCalls, 0);
    EXPECT_TRUE(recorder.whats.empty());
    EXPECT_FALSE(post(&recorder, 2));
}

// What started() sets going may post before the loop begins (a window closed at once): nothing posted
// from then on is refused, and a quit among it ends the loop as soon as it begins.
TEST_F(ApplicationTest, PostsWhileStartedRunsAreHandledOnceTheLoopBegins)
{
    test::Watchdog watchdog;
    Recorder recorder;
    class PostingApplication : public CountingApplication {
    public:
        explicit PostingApplication(Recorder& recorder) : recorder(recorder) {}
        bool started() override
        {
            CountingApplication::started();
            std::thread([&] { accepted = post(&recorder, 1) && post(this, APPLICATION_QUIT); }).join();
            return true;
        }
        Recorder& recorder;
        bool accepted = false;
    };
    PostingApplication application(recorder);
    application.addHandler(&recorder);
    EXPECT_FALSE(post(&recorder, 0)) << "before run()";
    EXPECT_TRUE(application.run());
    EXPECT_TRUE(application.accepted);
    EXPECT_EQ(recorder.whats, std::vector<std::uint32_t>{1});
    EXPECT_EQ(application.quittingCalls, 1);
}

// A quit is recognised by its code and its target together. The first message carries the code but
// addresses the recorder, so it is recorded and the loop goes on to 9. Only the third one,
// addressed to the application, ends it.
TEST_F(ApplicationTest, QuitCodeForAnotherHandlerIsAnOrdinaryMessage)
{
    test::Watchdog watchdog;
    Recorder recorder;
    Application application;
    application.addHandler(&recorder);
    application.postMessage(Message::create(APPLICATION_QUIT, &recorder));
    application.postMessage(Message::create(9, &recorder));
    application.postMessage(Message::create(APPLICATION_QUIT, &application));
    application.run();
    EXPECT_EQ(recorder.whats, (std::vector<std::uint32_t>{APPLICATION_QUIT, 9}));
}

TEST_F(ApplicationTest, PostFromAnotherThreadEndsRunAfterEarlierMessages)
{
    test::Watchdog watchdog;
    Recorder recorder;
    CountingApplication application;
    application.addHandler(&recorder);
    // The first message proves the loop runs; the poster then sends the rest from its own thread.
    std::thread poster;
    // Starting the thread from a handler means the loop is running by the time post() is called.
    // Messages 1 to 100 return early, so only one thread is started.
    recorder.onHandle = [&](Message* message) {
        if (message->getWhat() != 0)
            return;
        poster = std::thread([&] {
            for (std::uint32_t what = 1; what <= 100; ++what)
                EXPECT_TRUE(post(&recorder, what));
            EXPECT_TRUE(post(&application, APPLICATION_QUIT));
        });
    };
    application.postMessage(Message::create(0, &recorder));
    application.run();
    // The handler ran on this same thread, and run() returns only after the poster's quit, so
    // poster has been assigned by now.
    poster.join();
    // Messages 0 to 100 make 101 entries. A fatal check, because the loop below indexes that many.
    ASSERT_EQ(recorder.whats.size(), 101u);
    for (std::uint32_t what = 0; what <= 100; ++what)
        EXPECT_EQ(recorder.whats[what], what);
    EXPECT_EQ(application.quittingCalls, 1);
}

TEST_F(ApplicationTest, SendOnTheLoopThreadIsHandledAtOnce)
{
    test::Watchdog watchdog;
    Recorder first;
    Recorder second;
    Application application;
    application.addHandler(&first);
    application.addHandler(&second);
    std::uint64_t inUseDuringSend = 0;
    first.onHandle = [&](Message*) {
        // Message 1 is being handled and counts on both sides of the subtraction, so a difference
        // of 0 means that send() took no record.
        std::uint64_t before = Message::getMessagesInUse();
        EXPECT_TRUE(first.send(&second, 42));
        // Handled inside send, without a pool record.
        EXPECT_EQ(second.whats, std::vector<std::uint32_t>{42});
        inUseDuringSend = Message::getMessagesInUse() - before;
        // Posted after the count is taken, as the quit needs a record of its own.
        application.postMessage(Message::create(APPLICATION_QUIT, &application));
    };
    application.postMessage(Message::create(1, &first));
    application.run();
    EXPECT_EQ(inUseDuringSend, 0u);
}

// The loop must never stay asleep with a message queued: each send waits for its message to be handled,
// so the loop is often between its last empty pop and its wait when the next one comes.
TEST_F(ApplicationTest, SendFromAnotherThreadAlwaysWakesTheLoop)
{
    test::Watchdog watchdog(std::chrono::seconds(120), "send ping-pong");
    constexpr int rounds = 20000;
    Recorder recorder;
    Application application;
    application.addHandler(&recorder);
    system::Signal handled;
    recorder.onHandle = [&](Message*) { handled.signal(); };
    std::thread sender([&] {
        // Sends from this thread are refused until the loop has a thread, and a refused send would
        // leave the wait below without a signal.
        while (!application.getThread())
            platform::sleep(1);
        for (int i = 0; i < rounds; ++i) {
            EXPECT_TRUE(recorder.send(&recorder, 1));
            // Keeps the two threads in lockstep: the next send starts only after the previous
            // message was handled, so the loop runs dry again and again over the 20000 rounds.
            handled.wait();
        }
        post(&application, APPLICATION_QUIT);
    });
    application.run();
    sender.join();
    EXPECT_EQ(recorder.whats.size(), static_cast<std::size_t>(rounds));
}

// Eight threads post 100 000 messages each: every one is handled once and the pool ends where it began.
TEST_F(ApplicationTest, StressManyPostersLoseNothing)
{
    test::Watchdog watchdog(std::chrono::seconds(280), "application stress");
    constexpr std::uint32_t posters = 8;
    constexpr std::uint32_t perPoster = 100000;
    // One byte for each message, indexed by its code: poster 2's message 5 has code 2 * 100000 + 5
    // = 200005. A slot shows whether its message was lost or repeated.
    std::vector<std::uint8_t> seen(posters * perPoster, 0);
    std::atomic<std::uint32_t> handledCount{0};
    class CountingHandler : public Handler {
    public:
        CountingHandler(std::vector<std::uint8_t>& seen, std::atomic<std::uint32_t>& count) : seen(seen), count(count)
        {
        }
        bool handle(Message* message) override
        {
            // A plain increment is enough, since handling takes place on the loop thread alone.
            ++seen[message->getWhat()];
            count.fetch_add(1, std::memory_order_relaxed);
            return true;
        }

    private:
        std::vector<std::uint8_t>& seen;
        std::atomic<std::uint32_t>& count;
    } handler(seen, handledCount);
    // Atomic because the eight posters may increment it at the same time.
    std::atomic<int> refused{0};
    {
        Application application;
        application.addHandler(&handler);
        std::vector<std::thread> threads;
        for (std::uint32_t p = 0; p < posters; ++p)
            threads.emplace_back([&, p] {
                while (!application.getThread())
                    platform::sleep(1);
                for (std::uint32_t i = 0; i < perPoster; ++i)
                    if (!post(&handler, p * perPoster + i))
                        ++refused;
            });
        // The quit may only be posted once the posters have finished, or it would overtake their
        // messages. Joining them needs a separate thread, because run() occupies this one.
        std::thread quitter([&] {
            for (std::thread& thread : threads)
                thread.join();
            post(&application, APPLICATION_QUIT);
        });
        application.run();
        // The quitter uses threads and application by reference, so it must end before the block
        // destroys them.
        quitter.join();
    }
    EXPECT_EQ(handledCount.load(), posters * perPoster);
    // Counts the slots that are not exactly 1, whether 0 for a lost message or more for a repeated
    // one. The total alone would miss one loss offset by one repeat.
    std::size_t wrong = 0;
    for (std::uint8_t count : seen)
        wrong += count != 1;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Message::getMessagesInUse(), messagesBefore);
}

// A flood takes both pools far beyond their mark; once every message is handled and home, they keep no
// more than the mark.
TEST_F(ApplicationTest, FloodedPoolsGiveMemoryBackOnceEveryMessageIsHome)
{
    test::Watchdog watchdog(std::chrono::seconds(120), "message flood");
    ASSERT_EQ(Message::getMessagesInUse(), 0u) << "a message held elsewhere would keep the pool from draining";
    ASSERT_EQ(Message::getParametersInUse(), 0u);
    constexpr std::uint32_t flood = 50000;
    auto recordsOf = [](auto& pool) {
        system::Mutex::Lock lock(Message::getPoolLock());
        return pool.getRecordCount();
    };
    std::uint64_t peakMessages = 0;
    std::uint64_t peakParameters = 0;
    std::atomic<bool> posted{false};
    std::uint32_t handled = 0;
    Recorder recorder;
    // The loop holds on to the first message until the whole flood is queued.
    recorder.onHandle = [&](Message* message) {
        while (!posted)
            platform::sleep(1);
        handled += message->find("index") != nullptr;
    };
    {
        Application application;
        application.addHandler(&recorder);
        std::thread poster([&] {
            while (!application.getThread())
                platform::sleep(1);
            for (std::uint32_t i = 0; i < flood; ++i) {
                Message* message = Message::create(1, &recorder);
                message->addParameter("index", i);
                EXPECT_TRUE(post(message));
            }
            peakMessages = recordsOf(Message::getMessagePool());
            peakParameters = recordsOf(Message::getParameterPool());
            posted = true;
            post(&application, APPLICATION_QUIT);
        });
        application.run();
        poster.join();
    }
    EXPECT_EQ(handled, flood);
    EXPECT_GT(peakMessages, Message::POOL_HIGH_WATER_MARK);
    EXPECT_GT(peakParameters, Message::POOL_HIGH_WATER_MARK);
    EXPECT_EQ(Message::getMessagesInUse(), 0u);
    EXPECT_EQ(Message::getParametersInUse(), 0u);
    EXPECT_LE(recordsOf(Message::getMessagePool()), Message::POOL_HIGH_WATER_MARK);
    EXPECT_LE(recordsOf(Message::getParameterPool()), Message::POOL_HIGH_WATER_MARK);
}

} // namespace
} // namespace tessera::application

namespace tessera::application::test {
namespace {

// The platform reports a lost display; the application says so on standard output and ends with -1 (255).
TEST(ApplicationFatalTest, ALostDisplayIsOneLineNamingItAndExitCode255)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        platform::Fatal what;
        const char* detail;
        const char* said;
    };
    const Case cases[] = {
        {platform::Fatal::DISPLAY_LOST, ":42", "Lost the connection to the X display \":42\".\n"},
        {platform::Fatal::COMPOSITOR_LOST, "wayland-3", "Lost the connection to the Wayland display \"wayland-3\".\n"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.detail);
        // The child runs the test again from its start: the file's name is the same there.
        const std::string output = "application-fatal-output.txt";
        std::remove(output.c_str());
        EXPECT_EXIT(
            {
                if (!std::freopen(output.c_str(), "w", stdout))
                    std::_Exit(2);
                Application application;
                platform::reportFatal(each.what, each.detail);
            },
            testing::ExitedWithCode(255), "");
        std::ifstream written(output, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        written.close();
        std::remove(output.c_str());
        EXPECT_EQ(text, each.said);
    }
}

} // namespace
} // namespace tessera::application::test
