#pragma once

#include <platform/MessageQueue.h>

// Between the POSIX thread and message-queue back ends and the X11 window back end only.
namespace tessera::platform::posix {

// Closes and frees the calling thread's queue when a thread started by the platform ends.
void destroyCurrentMessageQueue();

} // namespace tessera::platform::posix

namespace tessera::platform {

// Window event source of the calling thread: the window back end registers one on each thread that
// creates windows.
//
// The owner blocks in getMessage on a wake-up eventfd of its own, polled together with the source's fd.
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

} // namespace tessera::platform
