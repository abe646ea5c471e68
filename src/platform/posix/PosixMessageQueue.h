#pragma once

// Between the thread and message-queue back ends only.
namespace tessera::platform::posix {

// Closes and frees the calling thread's queue when a thread started by the platform ends.
void destroyCurrentMessageQueue();

} // namespace tessera::platform::posix
