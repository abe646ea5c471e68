#pragma once

// Between the thread and message-queue back ends only.
namespace tessera::platform::win32 {

// Closes the calling thread's queue when a thread started by the platform ends, so that posts fail.
void destroyCurrentMessageQueue();

} // namespace tessera::platform::win32
