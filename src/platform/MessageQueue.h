#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Thread.h>

// Thread message queues. A thread asks for its queue once (the framework's thread start routine does);
// from then on any thread may post (message, wParam, lParam) to it by thread id, and the owner takes the
// messages in posting order with getMessage. A post fails when the thread has no queue, has closed it or
// has ended.
//
// A thread that creates windows takes their events through the same getMessage: a post never waits for
// window traffic and window events never wait for a post.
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

// For a window message: queues the characters of a key message, where the back end leaves that to the
// loop. Answers whether it did; a back end that posts WM_CHAR itself as it reads a key event answers false.
bool translateMessage(const MSG& message);
// For a window message: delivers it to the window's procedure and answers its result; 0 when nothing
// could take it.
LRESULT dispatchMessage(const MSG& message);

} // namespace tessera::platform
