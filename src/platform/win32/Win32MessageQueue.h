#pragma once

// Between the thread, message-queue and window back ends only.
namespace tessera::platform::win32 {

// Closes the calling thread's queue when a thread started by the platform ends, so that posts fail.
void destroyCurrentMessageQueue();
// Gives the calling thread's queue its window before the thread makes one of its own: a modal loop of
// the system may run on a thread with windows, and only a message for a window comes through it.
void prepareForWindows();

} // namespace tessera::platform::win32
