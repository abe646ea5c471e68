#pragma once

#include "X11Keyboard.h"
#include "X11WindowState.h"

#include <platform/MessageQueue.h>

#include <X11/Xlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessera::platform::x11 {

// One thread's connection to the X server, shared by the windows that thread creates. It is the thread's
// window event source: its drain reads the pending X events, turns them into window messages on the
// thread's queue and posts the paints; its dispatch hands them to the window procedures.
//
// Owned by its thread; other threads only queue calls for it (runOnOwner) and use the display for GL
// (Xlib's own locking, enabled first, makes that safe). It stays open while the thread has windows or GL
// contexts hold it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The calling thread's connection, or null.
    static std::shared_ptr<Connection> current();
    // The calling thread's connection, opened (with the thread's message queue) if needed; null when no
    // display can be reached.
    static std::shared_ptr<Connection> forCurrentThread();
    // Lets the calling thread's connection go once its last window is gone.
    static void releaseCurrentIfIdle();
    // A new connection to the display DISPLAY names, with Xlib set up for threads and errors first; null,
    // after a line on standard output naming the display (once per process), when it cannot be reached.
    static Display* openDisplay();

    Connection(Display* display, ThreadId owner);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return xDisplay; }
    int screen() const { return xScreen; }
    ::Window root() const { return rootWindow; }
    ThreadId owner() const { return ownerThread; }

    void addWindow(const WindowPointer& window);
    void removeWindow(const WindowState& window);
    void rekeyWindow(::Window previous, const WindowPointer& window);
    WindowPointer windowByXid(::Window xid) const;
    bool hasWindows() const { return !windows.empty(); }
    std::vector<WindowPointer> allWindows() const { return windows; }

    // Queues a window message for the owner thread; input messages keep the input state of their event so
    // that getKeyState answers as of the message being handled.
    void post(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam);
    void postInput(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam);

    // Runs a call on the owner thread and answers its result; FALSE when the owner can no longer run it.
    BOOL runOnOwner(std::function<BOOL()> call);

    Keyboard keyboard;
    // Input state as events are read, and as of the input message being handled.
    InputState liveInput;
    InputState handledInput;

    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;

private:
    struct Call {
        std::function<BOOL()> function{};
        BOOL result = FALSE;
        bool finished = false;
    };
    struct PostedInput {
        MSG message;
        InputState state;
    };

    static void drainSource(void* context);
    static LRESULT dispatchSource(void* context, const MSG& message);
    void attachToThread();
    void detachFromThread();
    void drain();
    LRESULT dispatch(const MSG& message);
    void applyInputOf(const MSG& message);
    void postPaints();
    void runCalls();
    void failCalls();
    void carryOnWithoutServer();

    Display* xDisplay;
    int xScreen;
    ::Window rootWindow;
    ThreadId ownerThread;

    std::unordered_map<::Window, WindowPointer> byXid;
    std::vector<WindowPointer> windows;
    std::deque<PostedInput> postedInput;

    // Set when another client killed this connection while the server stays; then carriedOn once its
    // windows count as destroyed.
    std::atomic<bool> broken{false};
    bool carriedOn = false;

    std::mutex callLock;
    std::condition_variable callDone;
    std::deque<std::shared_ptr<Call>> calls;
    bool acceptingCalls = true;

    friend struct ThreadConnection;
};

} // namespace tessera::platform::x11
