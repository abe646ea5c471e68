#pragma once

#include <platform/Thread.h>

// The framework's thread numbers, the same on both runtimes: handed out in order, never 0 and never reused
// within a process (the systems' own ids are reused, and a stale id must only miss).
namespace tessera::platform::runtime {

// A number no thread has had yet.
ThreadId nextThreadId();
// Gives the calling thread the number its creator chose for it, before its routine runs.
void setCurrentThreadId(ThreadId id);

} // namespace tessera::platform::runtime
