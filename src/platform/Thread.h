#pragma once

#include <cstddef>
#include <cstdint>

// Operating-system threads: start a routine on a new thread, join it, identify the calling thread, sleep.
namespace tessera::platform {

// A thread's numeric identifier. Never 0 and never reused within a process, so a stale id can only miss.
using ThreadId = std::uint32_t;

struct ThreadRecord;
// Opaque handle of a thread; null when there is none.
using ThreadHandle = ThreadRecord*;

using ThreadRoutine = std::uint32_t (*)(void* argument);

// Creates a thread that runs routine(argument). A suspended thread waits for resumeThread before it calls
// the routine, so that the creator can record the handle and the id first. stackSize reserves that many
// bytes of stack (rounded up to what the system allows); 0 keeps the system's default. Answers null on
// failure.
ThreadHandle createThread(ThreadRoutine routine, void* argument, bool suspended, ThreadId* id,
                          std::size_t stackSize = 0);
bool resumeThread(ThreadHandle thread);

// Waits without time limit until the thread has ended (its routine returned and its thread-local state is
// gone). Answers false at once for the calling thread itself and for a handle from duplicateCurrentThread.
// Any number of threads may join the same handle, also one after another.
bool joinThread(ThreadHandle thread);
// Whether a thread started through createThread has ended: its routine returned, or the thread was ended
// under it (POSIX: pthread_exit or cancellation; Win32: ExitThread or TerminateThread).
bool hasThreadEnded(ThreadHandle thread);

// A handle naming the calling thread, which the platform did not start; it cannot be joined.
ThreadHandle duplicateCurrentThread();
// Gives the handle back. A thread that nobody joined is left to end on its own.
void closeThread(ThreadHandle thread);

// Ends the process at once with the exit code, after flushing the standard output streams. Static objects
// are not destroyed: other threads may still be using them.
[[noreturn]] void exitProcess(int code);

ThreadId currentThreadId();
void sleep(std::uint32_t milliseconds);

} // namespace tessera::platform
