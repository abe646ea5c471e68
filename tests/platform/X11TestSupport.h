/*
 * Lets a test stand on both sides of an X11 window. WindowThread owns the windows and runs their
 * message loop, MessageLog carries what a window procedure saw back to the test, and Server is a
 * separate X client that fakes input and looks at windows from outside. A test has its windows
 * made through call, acts through Server and then waits on the log or with waitUntil, since a
 * request handled by the server may not yet have reached the window thread.
 */
#pragma once

#include <platform/MessageQueue.h>
#include <platform/Window.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace tessera::platform::test {

using namespace std::chrono_literals;

// A thread with a message loop that runs jobs handed to it and dispatches its windows' messages.
class WindowThread {
public:
    // The loop takes a windowless message with this number for a job and its wParam for a pointer,
    // so nothing else may post it to this thread.
    static constexpr UINT jobMessage = WM_USER + 77;

    WindowThread()
    {
        std::promise<ThreadId> started;
        auto future = started.get_future();
        thread = std::thread([this, &started] { run(started); });
        // Blocks until the thread has a message queue and an id, so that a job posted straight
        // after construction has somewhere to go.
        id = future.get();
    }

    ~WindowThread()
    {
        // Makes getMessage return false, which ends the loop; the join must follow, as destroying
        // a joinable std::thread ends the process.
        postThreadMessage(id, WM_QUIT, 0, 0);
        thread.join();
    }

    // Runs the function on the window thread and waits for its result; an exception it throws is
    // rethrown here. Calling this from the window thread itself would wait for a job that only its
    // own blocked loop can run.
    template <typename F>
    auto call(F function) -> decltype(function())
    {
        using Result = decltype(function());
        std::packaged_task<Result()> task(std::move(function));
        auto future = task.get_future();
        // Only the address of job travels in the message. job and task live in this stack frame,
        // so it must not end before the job has run.
        std::function<void()> job = [&task] { task(); };
        EXPECT_TRUE(postThreadMessage(id, jobMessage, reinterpret_cast<WPARAM>(&job), 0));
        // On a timeout the process is aborted instead of returning, because a job that ran late
        // would use a stack frame that is gone.
        if (future.wait_for(20s) != std::future_status::ready) {
            ADD_FAILURE() << "the window thread did not run the job";
            std::abort();
        }
        return future.get();
    }

    ThreadId threadId() const { return id; }

private:
    void run(std::promise<ThreadId>& started)
    {
        // The queue has to exist before the id is handed out, since the constructor's caller may
        // post at once.
        createMessageQueue();
        started.set_value(currentThreadId());
        MSG message;
        while (getMessage(message)) {
            // Messages for a window take the normal route; those without one are jobs, or are
            // ignored.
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

// One message as its procedure saw it, with the thread that ran the procedure. paint and userData
// stay empty unless the procedure fills them.
struct Logged {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    ThreadId thread;
    RECT paint;
    LONG_PTR userData;
};

// Messages that reached the recording procedure, for any thread to wait on.
class MessageLog {
public:
    void add(const Logged& entry)
    {
        {
            std::lock_guard guard(mutex);
            entries.push_back(entry);
        }
        // Notifies after the lock is released, so that a woken waiter does not block on it
        // straight away.
        changed.notify_all();
    }

    std::vector<Logged> snapshot() const
    {
        std::lock_guard guard(mutex);
        return entries;
    }

    void clear()
    {
        std::lock_guard guard(mutex);
        entries.clear();
    }

    // Waits (up to a generous limit) until an entry satisfies the predicate; answers whether one did.
    bool waitFor(std::function<bool(const Logged&)> predicate, std::chrono::milliseconds limit = 10s) const
    {
        // The predicate is called with this lock held, so it must not call back into the same log:
        // the mutex is not recursive.
        std::unique_lock guard(mutex);
        // The entries are checked before sleeping, so a message logged before the call counts as
        // well. Clear the log first to wait for a new one.
        return changed.wait_for(guard, limit, [&] {
            for (const Logged& entry : entries) {
                if (predicate(entry))
                    return true;
            }
            return false;
        });
    }

    std::size_t count(UINT message, HWND window = nullptr) const
    {
        std::lock_guard guard(mutex);
        std::size_t n = 0;
        // A null window counts the message for all windows.
        for (const Logged& entry : entries)
            n += entry.message == message && (!window || entry.window == window);
        return n;
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Logged> entries;
};

// The test's own connection to the X server, to drive input and look at windows from outside.
class Server {
public:
    // The comma makes XInitThreads run before the connection is opened, as Xlib requires for use
    // from several threads. The null name takes the display from the environment; display stays
    // null if no server answers.
    Server() : display((XInitThreads(), XOpenDisplay(nullptr))) {}
    ~Server()
    {
        if (display)
            XCloseDisplay(display);
    }

    Display* get() const { return display; }

    void movePointer(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
        // Sends the request and waits until the server has processed it, which does not mean that
        // the window thread has seen the resulting event.
        XSync(display, False);
    }
    void button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(display, button, down, 0);
        XSync(display, False);
    }
    void key(unsigned long keysym, bool down)
    {
        // XTest takes physical keycodes, so the keysym is looked up in the current keyboard map;
        // one that is not mapped gives 0.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, 0);
        XSync(display, False);
    }

    // Waits until the window is viewable and gives it the keyboard focus.
    bool focus(unsigned long window)
    {
        // X answers a request to focus a window that is not viewable with an error.
        if (!waitViewable(window))
            return false;
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        return true;
    }

    bool waitViewable(unsigned long window)
    {
        // Up to 400 tries 25 ms apart, about ten seconds. A window is viewable only when its
        // ancestors are mapped too.
        for (int i = 0; i < 400; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return true;
            std::this_thread::sleep_for(25ms);
        }
        return false;
    }

    // Sends what a window manager sends when the user closes the window.
    void requestClose(unsigned long window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected.
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }

    // The colour of one pixel of a window, as 0xRRGGBB.
    unsigned long pixel(unsigned long window, int x, int y)
    {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        // No real colour can equal this value, since colours are cut to 24 bits below.
        if (!image)
            return ~0ul;
        unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return value;
    }

private:
    Display* display;
};

inline bool waitUntil(std::function<bool()> condition, std::chrono::milliseconds limit = 10s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return condition();
}

} // namespace tessera::platform::test
