/*
 * Starts, suspends, joins and closes threads on top of pthreads. createThread hands one
 * ThreadRecord to both the caller and threadEntry, which waits until the record is resumed, runs
 * the routine and marks the record finished. The record's mutex and condition variable carry every
 * resume, end and join between the two sides. Each handle needs one closeThread, after which the
 * caller must not use it.
 */
#include <platform/Thread.h>

#include "PosixMessageQueue.h"

#include <platform/runtime/ThreadIds.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <limits.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace tessera::platform {

namespace {

// NotJoined moves to Joining while one caller sits in pthread_join, then to Joined, or back to
// NotJoined when the join fails. Detached is set by closeThread.
enum class JoinState { NotJoined, Joining, Joined, Detached };

} // namespace

// Shared by the handle and the running thread; the last of the two to let go frees it.
struct ThreadRecord {
    pthread_t thread{};
    ThreadRoutine routine = nullptr;
    void* argument = nullptr;
    ThreadId id = 0;
    // Set for a record from duplicateCurrentThread: resuming, joining and end queries answer
    // false, and closing never detaches.
    bool foreign = false;

    // Guards resumed, finished and joinState once the thread runs.
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool finished = false;
    JoinState joinState = JoinState::NotJoined;
    std::atomic<int> holders{1};
};

namespace {

void letGo(ThreadRecord* record)
{
    if (record->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete record;
}

void* threadEntry(void* argument)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(argument);
    runtime::setCurrentThreadId(record->id);
    {
        // The predicate also covers a resume that came before this wait, and a thread created
        // unsuspended passes straight through.
        std::unique_lock lock(record->mutex);
        record->changed.wait(lock, [record] { return record->resumed; });
    }
    // Also when the thread is ended under its routine: pthread_exit unwinds through here.
    struct Ending {
        ThreadRecord* record;
        ~Ending()
        {
            // Posts must fail from here on, not vanish into a queue nobody reads.
            posix::destroyCurrentMessageQueue();
            {
                std::lock_guard lock(record->mutex);
                record->finished = true;
            }
            record->changed.notify_all();
            letGo(record);
        }
    } ending{record};
    record->routine(record->argument);
    return nullptr;
}

} // namespace

ThreadHandle createThread(ThreadRoutine routine, void* argument, bool suspended, ThreadId* id, std::size_t stackSize)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return nullptr;
    if (stackSize > 0) {
        std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::size_t size = std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN);
        // Rounds up to whole pages: with 4096-byte pages, 20000 becomes 5 pages, 20480 bytes.
        size = (size + page - 1) / page * page;
        if (pthread_attr_setstacksize(&attributes, size) != 0) {
            pthread_attr_destroy(&attributes);
            return nullptr;
        }
    }
    ThreadRecord* record = new ThreadRecord;
    record->routine = routine;
    record->argument = argument;
    record->id = runtime::nextThreadId();
    record->resumed = !suspended;
    // Both holders are counted before the thread starts, since it may end and let go before
    // pthread_create returns.
    record->holders.store(2, std::memory_order_relaxed);
    int created = pthread_create(&record->thread, &attributes, threadEntry, record);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        delete record;
        return nullptr;
    }
    if (id)
        *id = record->id;
    return record;
}

bool resumeThread(ThreadHandle thread)
{
    if (!thread || thread->foreign)
        return false;
    {
        std::lock_guard lock(thread->mutex);
        thread->resumed = true;
    }
    thread->changed.notify_all();
    return true;
}

bool joinThread(ThreadHandle thread)
{
    if (!thread || thread->foreign || thread->id == currentThreadId())
        return false;
    std::unique_lock lock(thread->mutex);
    // A second joiner waits here for the first one's result, so pthread_join never runs twice at
    // once on a thread.
    thread->changed.wait(lock, [thread] { return thread->joinState != JoinState::Joining; });
    if (thread->joinState == JoinState::Joined)
        return true;
    if (thread->joinState == JoinState::Detached)
        return false;
    thread->joinState = JoinState::Joining;
    // The ending thread needs this mutex to set finished; holding it across pthread_join would
    // deadlock.
    lock.unlock();
    bool joined = pthread_join(thread->thread, nullptr) == 0;
    lock.lock();
    thread->joinState = joined ? JoinState::Joined : JoinState::NotJoined;
    // Under the lock: a closeThread waiting for this join may free the record as soon as it runs.
    thread->changed.notify_all();
    return joined;
}

bool hasThreadEnded(ThreadHandle thread)
{
    if (!thread || thread->foreign)
        return false;
    std::lock_guard lock(thread->mutex);
    // Turns true shortly before the thread itself exits, so it does not replace a join.
    return thread->finished;
}

ThreadHandle duplicateCurrentThread()
{
    ThreadRecord* record = new ThreadRecord;
    record->thread = pthread_self();
    record->id = currentThreadId();
    record->foreign = true;
    return record;
}

void closeThread(ThreadHandle thread)
{
    if (!thread)
        return;
    if (!thread->foreign) {
        std::unique_lock lock(thread->mutex);
        thread->changed.wait(lock, [thread] { return thread->joinState != JoinState::Joining; });
        if (thread->joinState == JoinState::NotJoined) {
            thread->joinState = JoinState::Detached;
            // An unjoined thread is detached so that the system reclaims it when it ends; a joined
            // one is already gone.
            pthread_detach(thread->thread);
        }
    }
    letGo(thread);
}

void exitProcess(int code)
{
    // _exit runs no exit handlers or static destructors and flushes no stdio buffers, hence the
    // flush first.
    std::fflush(nullptr);
    _exit(code);
}

void sleep(std::uint32_t milliseconds)
{
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts nanosleep short and leaves the unslept time in remaining, so the loop sleeps
    // only the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {}
}

} // namespace tessera::platform
