#include <tessera/system/Thread.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <thread>

namespace tessera::system {
namespace {

// The registry is shared by all threads, so it is read under its lock. The count is a snapshot;
// tests compare it with one taken earlier instead of expecting a fixed number.
std::uint32_t registryCount()
{
    Mutex::Lock lock(Thread::getRegistryLock());
    return Thread::getRegistry().getCount();
}

bool inRegistry(const Thread* thread)
{
    Mutex::Lock lock(Thread::getRegistryLock());
    return Thread::getRegistry().contains(thread);
}

// A body that records itself and blocks until released.
class GatedThread : public Thread {
public:
    bool run() override
    {
        ++runs;
        seenCurrent = Thread::current();
        // A thread that joined itself would wait for ever, so join() must answer false here. The
        // flag starts as true, so false proves that the call was made and refused.
        joinedSelf = join();
        // Signalled after the fields above are set, so a test that waits for it can read them.
        entered.signal();
        // The wait leaves the gate open, so one signal lets this run and later runs through.
        gate.waitWithoutReset();
        return true;
    }

    std::atomic<int> runs{0};
    std::atomic<Thread*> seenCurrent{nullptr};
    std::atomic<bool> joinedSelf{true};
    Signal entered;
    Signal gate;
};

TEST(Thread, ClassNameChains)
{
    EXPECT_EQ(Thread::staticClassName(), "Object:Thread");
    Thread thread;
    EXPECT_EQ(thread.getClassName(), "Object:Thread");
    EXPECT_EQ(Mutex().getClassName(), "Object:Mutex");
    EXPECT_EQ(Signal().getClassName(), "Object:Signal");
}

TEST(Thread, MainThreadIsAdoptedBeforeMain)
{
    Thread* main = Thread::getMainThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Thread::current(), main);
    EXPECT_EQ(Thread::current(), main);
    // An adopted thread was not started through start(), so it does not count as running and
    // cannot be joined.
    EXPECT_FALSE(main->isRunning());
    EXPECT_FALSE(main->join());
    EXPECT_TRUE(inRegistry(main));
    EXPECT_NE(main->getId(), 0u);
}

TEST(Thread, ForeignThreadIsAdoptedOnce)
{
    test::Watchdog watchdog;
    std::uint32_t before = registryCount();
    Thread* first = nullptr;
    Thread* second = nullptr;
    std::thread foreign([&] {
        first = Thread::current();
        second = Thread::current();
    });
    // After this join both pointers are written and can be read without a lock.
    foreign.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, Thread::getMainThread());
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(first->join());
    // Adopted threads stay registered until the process ends.
    EXPECT_EQ(registryCount(), before + 1);
    EXPECT_TRUE(inRegistry(first));
}

TEST(Thread, StartAndWaitRunsTheBodyOnItsOwnThread)
{
    test::Watchdog watchdog;
    GatedThread thread;
    std::uint32_t before = registryCount();
    EXPECT_TRUE(thread.start(true));
    EXPECT_TRUE(thread.isRunning());
    EXPECT_TRUE(inRegistry(&thread));
    EXPECT_EQ(registryCount(), before + 1);
    // start(true) returns once the thread runs, which may be just before the body's first line.
    thread.entered.waitWithoutReset();
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.seenCurrent, &thread);
    EXPECT_FALSE(thread.joinedSelf);
    EXPECT_NE(thread.getId(), Thread::current()->getId());

    // A second start while it runs creates no second thread.
    EXPECT_TRUE(thread.start(true));
    // The body is still held at the gate until here, which guarantees that the second start met a
    // running thread.
    thread.gate.signal();
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(inRegistry(&thread));
    EXPECT_EQ(registryCount(), before);
    EXPECT_EQ(thread.getId(), 0u);
    EXPECT_FALSE(thread.join());
    // The count is back to the test's own reference: the one held for the running body has been
    // given up.
    EXPECT_EQ(thread.getReferenceCount(), 1);
}

TEST(Thread, StartWithoutWaitingAndJoin)
{
    test::Watchdog watchdog;
    GatedThread thread;
    thread.gate.signal();
    EXPECT_TRUE(thread.start(false));
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.join());
}

TEST(Thread, JoinOfANeverStartedThreadAnswersFalse)
{
    Thread thread;
    EXPECT_FALSE(thread.join());
    EXPECT_FALSE(thread.isRunning());
}

// The body may be over before start(true) looks at the running state; start must not wait for ever.
TEST(Thread, StartAndWaitReturnsForABodyThatEndsAtOnce)
{
    test::Watchdog watchdog;
    for (int i = 0; i < 2000; ++i) {
        Thread thread;
        thread.start(true);
        thread.join();
    }
}

TEST(Thread, FinishedThreadCanBeStartedAgain)
{
    test::Watchdog watchdog;
    GatedThread thread;
    thread.gate.signal();
    thread.start(true);
    EXPECT_TRUE(thread.join());
    thread.start(true);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.runs, 2);
    // Started again without a join in between: the ended body is collected by the next start.
    thread.start(true);
    // Waits for the third body to end without joining it; a start while it still ran would add no
    // run. Two joined runs, this one and the next make the four expected below.
    while (thread.isRunning())
        platform::sleep(1);
    thread.start(true);
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.runs, 4);
}

// The moment isRunning() turns false, a start must run the body again: a start that answers true runs it.
TEST(Thread, StartRightAfterTheBodyEndedRunsItAgain)
{
    test::Watchdog watchdog;
    GatedThread thread;
    thread.gate.signal();
    constexpr int restarts = 1000;
    for (int i = 0; i < restarts; ++i) {
        ASSERT_TRUE(thread.start(true));
        while (thread.isRunning())
            std::this_thread::yield();
    }
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.runs, restarts);
}

// A thread whose owner let go while it ran is destroyed by its body's last release.
TEST(Thread, BodyReferenceKeepsTheThreadAliveUntilItEnds)
{
    test::Watchdog watchdog;
    class Tracked : public GatedThread {
    public:
        explicit Tracked(std::atomic<bool>& destroyed) : destroyed(destroyed) {}
        ~Tracked() override { destroyed = true; }

    private:
        std::atomic<bool>& destroyed;
    };
    std::atomic<bool> destroyed{false};
    std::uint32_t before = registryCount();
    Tracked* thread = new Tracked(destroyed);
    thread->start(true);
    // The address is taken while the test still holds its reference. After release() only the
    // running body keeps the object alive, and it cannot end before this gate is signalled.
    Signal* gate = &thread->gate;
    thread->release();
    EXPECT_FALSE(destroyed);
    gate->signal();
    while (!destroyed)
        platform::sleep(1);
    // The flag is set at the start of destruction, so the registry may still change after it and
    // is waited for separately.
    while (registryCount() != before)
        platform::sleep(1);
}

struct ChildResult {
    std::string output;
    int exitCode = -1;
};

ChildResult runChild(const char* argument)
{
    std::string command = std::string(TESSERA_THREAD_ESCAPE_CHILD) + " " + argument;
    ChildResult result;
#ifdef _WIN32
    FILE* pipe = _popen(command.c_str(), "rb");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe)
        return result;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
#ifdef _WIN32
    // Windows keeps the whole exit code; -1 is what POSIX shows as 255.
    result.exitCode = _pclose(pipe) & 0xFF;
    // Standard output writes its line ends as the platform's.
    for (std::size_t at; (at = result.output.find("\r\n")) != std::string::npos;)
        result.output.erase(at, 1);
#else
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

// The message is one line, written once, also when two threads fail at the same moment; memory running
// out says so; an exception of no family says nothing.
TEST(Thread, EscapingExceptionEndsTheProcessWithItsMessage)
{
    test::Watchdog watchdog;
    struct Case {
        const char* child;
        const char* output;
    };
    const Case cases[] = {
        {"framework", "The file exists.\n"},
        {"twice", "The file exists.\n"},
        {"memory", "out of memory\n"},
        {"other", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        ChildResult result = runChild(c.child);
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.output, c.output);
    }
}

} // namespace
} // namespace tessera::system
