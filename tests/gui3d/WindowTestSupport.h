#pragma once

#include <platform/MessageQueue.h>
#include <platform/Window.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// Real windows for the interface root's tests: a thread with a message loop that owns them and runs jobs
// handed to it, a log of the messages reaching the view's own procedure, and the test's own X connection
// to drive input through XTest.
namespace tessera::gui3d::test {

using namespace std::chrono_literals;
using namespace tessera::platform;

class WindowThread {
public:
    static constexpr UINT jobMessage = WM_USER + 91;

    WindowThread()
    {
        std::promise<ThreadId> started;
        auto future = started.get_future();
        thread = std::thread([this, &started] { run(started); });
        id = future.get();
    }
    ~WindowThread()
    {
        postThreadMessage(id, WM_QUIT, 0, 0);
        thread.join();
    }

    // Runs the function on the window thread and answers its result; a thread that does not answer within
    // a generous limit ends the test run instead of hanging it.
    template <typename F>
    auto call(F function) -> decltype(function())
    {
        using Result = decltype(function());
        std::packaged_task<Result()> task(std::move(function));
        auto future = task.get_future();
        std::function<void()> job = [&task] { task(); };
        EXPECT_TRUE(postThreadMessage(id, jobMessage, reinterpret_cast<WPARAM>(&job), 0));
        if (future.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "the window thread did not run the job";
            std::abort();
        }
        return future.get();
    }

private:
    void run(std::promise<ThreadId>& started)
    {
        createMessageQueue();
        started.set_value(currentThreadId());
        MSG message;
        while (getMessage(message)) {
            if (message.hwnd) {
                translateMessage(message);
                dispatchMessage(message);
            } else if (message.message == jobMessage) {
                (*reinterpret_cast<std::function<void()>*>(message.wParam))();
            }
        }
    }

    std::thread thread;
    ThreadId id = 0;
};

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    void add(const Logged& entry)
    {
        {
            std::lock_guard guard(mutex);
            entries.push_back(entry);
        }
        changed.notify_all();
    }
    void clear()
    {
        std::lock_guard guard(mutex);
        entries.clear();
    }
    std::size_t count(UINT message) const
    {
        std::lock_guard guard(mutex);
        std::size_t n = 0;
        for (const Logged& entry : entries)
            n += entry.message == message;
        return n;
    }
    // Waits until the message has arrived at least `times` times.
    bool waitFor(UINT message, std::size_t times = 1, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] {
            std::size_t n = 0;
            for (const Logged& entry : entries)
                n += entry.message == message;
            return n >= times;
        });
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Logged> entries;
};

class Server {
public:
    Server() : display(XOpenDisplay(nullptr)) {}
    ~Server()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* get() const { return display; }

    void movePointer(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
        XSync(display, False);
    }
    void button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(display, button, down, 0);
        XSync(display, False);
    }
    void key(unsigned long keysym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, 0);
        XSync(display, False);
    }
    bool waitViewable(unsigned long window)
    {
        for (int i = 0; i < 400; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }
    void focus(unsigned long window)
    {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }

private:
    Display* display;
};

inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

} // namespace tessera::gui3d::test
