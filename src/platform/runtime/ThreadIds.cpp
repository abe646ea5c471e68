#include "ThreadIds.h"

#include <atomic>

namespace tessera::platform {

namespace {

std::atomic<ThreadId> lastThreadId{0};
thread_local ThreadId currentId = 0;

} // namespace

ThreadId runtime::nextThreadId()
{
    return lastThreadId.fetch_add(1, std::memory_order_relaxed) + 1;
}

void runtime::setCurrentThreadId(ThreadId id)
{
    currentId = id;
}

// A thread the platform did not start gets its number when it first asks.
ThreadId currentThreadId()
{
    if (currentId == 0)
        currentId = runtime::nextThreadId();
    return currentId;
}

} // namespace tessera::platform
