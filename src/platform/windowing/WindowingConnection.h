#pragma once

#include "WindowingBackend.h"
#include "WindowingInput.h"
#include "WindowingState.h"

#include <platform/MessageQueue.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace tessera::platform::windowing {

// One thread's connection to the display, shared by the windows that thread creates; each back end derives
// its own with what it talks to the display server through. It is the thread's window event source: its
// drain runs the calls queued for the thread, lets the back end read its events and posts the paints; its
// dispatch hands the messages to the window procedures.
//
// Owned by its thread; other threads only queue calls for it (runOnOwner) and use it for GL, as the back
// end allows. It stays open while the thread has windows or GL contexts hold it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The calling thread's connection, or null.
    static std::shared_ptr<Connection> current();
    // The calling thread's connection, opened (with the thread's message queue) if needed; null when no
    // display can be reached.
    static std::shared_ptr<Connection> forCurrentThread();
    // Lets the calling thread's connection go once its last window is gone.
    static void releaseCurrentIfIdle();

    Connection(const Backend& backend, ThreadId owner, int eventDescriptor);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const DisplayEntries& display() const { return entries.display; }
    const ContextEntries& contexts() const { return entries.context; }
    ThreadId owner() const { return ownerThread; }
    // Whether this is still the calling thread's connection (a drain may have let it go).
    bool isCurrent() const;

    void addWindow(const WindowPointer& window);
    void removeWindow(const WindowState& window);
    bool hasWindows() const { return !windows.empty(); }
    const std::vector<WindowPointer>& allWindows() const { return windows; }

    // Queues a window message for the owner thread; input messages keep the input state of their event so
    // that getKeyState answers as of the message being handled. Any thread for post.
    void post(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam);
    void postInput(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam);

    // Runs a call on the owner thread and answers its result; FALSE when the owner can no longer run it.
    BOOL runOnOwner(std::function<BOOL()> call);

    // The event descriptor is no longer polled (its server end has gone); the calls and paints go on.
    void stopPolling();

    // The pixel formats of the display, loaded on first use, the same for every connection.
    const std::vector<Format>& formats();
    // Starts loading the formats on a thread of its own, unless they are loaded or loading already, for a
    // back end that lists them on a display of its own (prefetchPixelFormats): the GL driver loads there
    // while a window is made. Any thread.
    static void prefetchFormats(const ContextEntries& entries);

    KeyMap keyMap;
    // Input state as events are read, and as of the input message being handled.
    InputState liveInput;
    InputState handledInput;
    // The wParam of the posted WM_IME_COMPOSITION being handled (0 outside one): a back end that keeps the
    // pre-edit as of each message it posted tells them apart by it.
    WPARAM handledComposition = 0;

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
    void attachToThread(int descriptor);
    void drain();
    LRESULT dispatch(const MSG& message);
    void applyInputOf(const MSG& message);
    void postPaints();
    void runCalls();
    void failCalls();
    void forgetWindows();

    const Backend& entries;
    ThreadId ownerThread;
    int eventDescriptor;

    std::vector<WindowPointer> windows;
    std::deque<PostedInput> postedInput;

    std::mutex callLock;
    std::condition_variable callDone;
    std::deque<std::shared_ptr<Call>> calls;
    bool acceptingCalls = true;

    friend struct ThreadConnection;
};

} // namespace tessera::platform::windowing
