#include <platform/Event.h>
#include <platform/MessageQueue.h>
#include <platform/Thread.h>
#include <platform/posix/PosixMessageQueue.h>

#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

// The POSIX queue's window event source, through which the X11 back end feeds window events in.
namespace tessera::platform {

// A stand-in for the window back end: an eventfd plays the X connection.
struct FakeWindowSource {
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<int> drains{0};
    std::vector<MSG> dispatched;

    ~FakeWindowSource() { close(fd); }

    static void drain(void* context)
    {
        FakeWindowSource* source = static_cast<FakeWindowSource*>(context);
        ++source->drains;
        std::uint64_t events = 0;
        if (read(source->fd, &events, sizeof events) == sizeof events)
            for (std::uint64_t i = 0; i < events; ++i)
                postThreadMessage(currentThreadId(),
                                  MSG{reinterpret_cast<HWND>(0x1234), WM_PAINT, static_cast<WPARAM>(i), 0});
    }
    static LRESULT dispatch(void* context, const MSG& message)
    {
        static_cast<FakeWindowSource*>(context)->dispatched.push_back(message);
        return 42;
    }
};

TEST(MessageQueue, WindowEventSourceWakesAndDispatches)
{
    test::Watchdog watchdog;
    struct Loop {
        FakeWindowSource source;
        Event ready;
        std::atomic<ThreadId> id{0};
        LRESULT result = 0;
        int translated = 0;
    } loop;
    ThreadHandle thread = createThread(
        [](void* argument) -> std::uint32_t {
            Loop* loop = static_cast<Loop*>(argument);
            createMessageQueue();
            WindowEventSource source;
            source.fd = loop->source.fd;
            source.drain = FakeWindowSource::drain;
            source.dispatch = FakeWindowSource::dispatch;
            source.context = &loop->source;
            setWindowEventSource(source);
            loop->id = currentThreadId();
            loop->ready.set();
            MSG message;
            while (getMessage(message)) {
                if (message.hwnd) {
                    loop->translated += translateMessage(message) ? 1 : 0;
                    loop->result = dispatchMessage(message);
                }
            }
            clearWindowEventSource();
            return 0;
        },
        &loop, false, nullptr);
    loop.ready.wait();
    // A window event arrives on the source's fd only: the blocked getMessage must wake for it.
    std::uint64_t one = 1;
    ASSERT_EQ(write(loop.source.fd, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    while (loop.source.drains < 2)
        sleep(1);
    // wakeThread makes the loop drain the source once more without queueing a message.
    int before = loop.source.drains;
    EXPECT_TRUE(wakeThread(loop.id));
    while (loop.source.drains == before)
        sleep(1);
    postThreadMessage(loop.id, WM_QUIT, 0, 0);
    joinThread(thread);
    closeThread(thread);
    ASSERT_EQ(loop.source.dispatched.size(), 1u);
    EXPECT_EQ(loop.source.dispatched[0].message, WM_PAINT);
    // The back end has already queued the characters of key events: the loop's translation adds nothing.
    EXPECT_EQ(loop.translated, 0);
    EXPECT_EQ(loop.result, 42);
}

} // namespace tessera::platform
