#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

// Thread message queues. A thread asks for its queue once (the framework's thread start routine does);
// from then on any thread may post (message, wParam, lParam) to it by thread id, and the owner takes the
// messages in posting order with getMessage. A post fails when the thread has no queue, has closed it or
// has ended.
//
// The owner blocks in getMessage on a wake-up eventfd of its own, polled together with the fd of the
// thread's window event source (below), so that a post never waits for window traffic and window events
// never wait for a post.
namespace tessera::platform {

// hwnd: the window a message is for (Handles.h); null for a thread message.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Creates the calling thread's queue if it has none; answers true.
bool createMessageQueue();
bool hasMessageQueue();
// From now on posts to the calling thread fail; messages already queued stay readable with peekMessage.
void closeMessageQueue();

// Queues a thread message (hwnd null) for the thread; false when the thread cannot take messages.
bool postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message that may name a window of that thread.
bool postThreadMessage(ThreadId thread, const MSG& message);
// Wakes the thread's getMessage without queueing anything, so that it drains its window event source
// again (an invalidation from another thread uses this). False when the thread has no queue.
bool wakeThread(ThreadId thread);

// Blocks until a message arrives on the calling thread's queue and takes it. Answers false for WM_QUIT,
// and also when the thread has no queue or has closed it and nothing is left.
bool getMessage(MSG& message);
// Takes the first waiting message, if any, without blocking.
bool peekMessage(MSG& message);

// Window event source of the calling thread: the window back end registers one on each thread that
// creates windows.
//
// - fd: polled for input together with the wake-up fd (the thread's X connection); -1 for none.
// - drain: called by getMessage before it takes a message and before every wait. It reads every window
//   event that is already pending (also those the connection has buffered, which no poll reports) and
//   turns them into messages with postThreadMessage(currentThreadId(), ...).
// - dispatch: delivers a window message (hwnd not null) to its window procedure; dispatchMessage calls it.
// - context: handed to the two callbacks.
struct WindowEventSource {
    int fd = -1;
    void (*drain)(void* context) = nullptr;
    LRESULT (*dispatch)(void* context, const MSG& message) = nullptr;
    void* context = nullptr;
};

// Registers the calling thread's source (replacing an earlier one); false when the thread has no queue.
bool setWindowEventSource(const WindowEventSource& source);
void clearWindowEventSource();

// For a window message: queues the characters of a key message, where the back end leaves that to the
// loop. Answers whether it did; the X11 back end posts WM_CHAR itself as it reads a key event.
bool translateMessage(const MSG& message);
// For a window message: the source's dispatch and its result; 0 when nothing could take it.
LRESULT dispatchMessage(const MSG& message);

} // namespace tessera::platform
