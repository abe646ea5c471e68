#include <platform/MessageQueue.h>

#include "PosixMessageQueue.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tessera::platform {

namespace {

// First in, first out over storage that only grows: a deque would allocate and free a block every few
// dozen messages, for ever, on the threads that post paints each frame.
class MessageRing {
public:
    bool empty() const { return count == 0; }
    const MSG& front() const { return slots[head]; }
    void pop_front()
    {
        head = (head + 1) & (slots.size() - 1);
        --count;
    }
    void push_back(const MSG& message)
    {
        if (count == slots.size()) {
            std::vector<MSG> grown(slots.empty() ? 16 : 2 * slots.size());
            for (std::size_t i = 0; i < count; ++i)
                grown[i] = slots[(head + i) & (slots.size() - 1)];
            slots.swap(grown);
            head = 0;
        }
        slots[(head + count) & (slots.size() - 1)] = message;
        ++count;
    }
    void clear()
    {
        head = 0;
        count = 0;
    }
    // Both keep their storage: the swap allocates nothing.
    void swap(MessageRing& other)
    {
        slots.swap(other.slots);
        std::swap(head, other.head);
        std::swap(count, other.count);
    }

private:
    // A power of two in size, or empty.
    std::vector<MSG> slots;
    std::size_t head = 0;
    std::size_t count = 0;
};

// The lock of a thread's queue, held for a few stores at a time by posters and the owner: a waiter spins
// briefly before it sleeps, since sleeping and waking cost far more than the holder needs (with eight
// posters, most of a post went into the kernel with a plain mutex). The spinning is bounded, so a holder
// that lost its CPU is not waited for on it.
class QueueLock {
public:
    QueueLock()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
        pthread_mutex_init(&mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~QueueLock()
    {
        pthread_mutex_destroy(&mutex);
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

    void lock()
    {
        pthread_mutex_lock(&mutex);
    }
    void unlock()
    {
        pthread_mutex_unlock(&mutex);
    }

private:
    pthread_mutex_t mutex;
};

// One thread's queue. Other threads only push and wake; the owner pops, waits and owns the window source.
//
// Queues are never freed: when a thread ends, its queue waits for the next thread that asks for one. A
// poster may therefore keep a queue's address and check, under the queue's lock, that the queue still
// belongs to the thread it posts to (an ended thread's id is never given out again); a wake-up that
// reaches a queue which has changed hands meanwhile only makes its new owner look once more.
class ThreadQueue {
public:
    ThreadQueue() : wakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    bool isUsable() const { return wakeUp >= 0; }

    // By the new owner, before anyone can find the queue.
    void adopt(ThreadId thread)
    {
        {
            std::lock_guard lock(mutex);
            owner = thread;
            closed = false;
            ownerWaiting = false;
            messages.clear();
        }
        taken.clear();
        source = WindowEventSource{};
        wokenUp = false;
        drainWakeUp();
    }

    // The owner has ended: what it left is dropped, as it was with the thread.
    void abandon()
    {
        std::lock_guard lock(mutex);
        owner = 0;
        closed = true;
        messages.clear();
    }

    bool isOwnedBy(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        return owner == thread && !closed;
    }

    // One wake-up per burst: the owner is woken only when it has said it is about to wait, and it says so
    // under the lock after its last look at the queue, so that no push can fall between the two.
    bool push(ThreadId thread, const MSG& message)
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            if (closed || owner != thread)
                return false;
            messages.push_back(message);
            wake = std::exchange(ownerWaiting, false);
        }
        if (wake)
            signalWakeUp();
        return true;
    }

    // The owner takes everything queued at once and then pops without the lock until it is used up.
    bool pop(MSG& message)
    {
        if (taken.empty()) {
            std::lock_guard lock(mutex);
            if (messages.empty())
                return false;
            taken.swap(messages);
        }
        message = taken.front();
        taken.pop_front();
        return true;
    }

    void shut()
    {
        std::lock_guard lock(mutex);
        closed = true;
    }

    // Answers false when there is nothing left to wait for: the queue is closed and empty.
    bool waitForMessage()
    {
        if (!taken.empty())
            return true;
        // What woke the last wait is read now, off the way from a post to its handling. Posters write only
        // once they see the mark set below, but a wake-up of the window source may have come since the
        // caller last drained it: whatever was read sends the caller round once more.
        if (std::exchange(wokenUp, false) && drainWakeUp())
            return true;
        {
            std::lock_guard lock(mutex);
            if (!messages.empty())
                return true;
            if (closed)
                return false;
            ownerWaiting = true;
        }
        pollfd entries[2] = {{wakeUp, POLLIN, 0}, {source.fd, POLLIN, 0}};
        nfds_t count = source.fd >= 0 ? 2 : 1;
        while (poll(entries, count, -1) < 0 && errno == EINTR) {}
        // Awake now: without this, the owner's own posts (the paint it posts for itself every frame) would
        // signal the wake-up again, and the next wait would return at once for nothing.
        {
            std::lock_guard lock(mutex);
            ownerWaiting = false;
        }
        // A wake-up that lands after this only makes the next wait look once more.
        wokenUp = (entries[0].revents & POLLIN) != 0;
        return true;
    }

    void signalWakeUp()
    {
        std::uint64_t one = 1;
        while (write(wakeUp, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    WindowEventSource source;

private:
    // Whether there was anything to read.
    bool drainWakeUp()
    {
        std::uint64_t count = 0;
        ssize_t got;
        while ((got = read(wakeUp, &count, sizeof count)) < 0 && errno == EINTR) {}
        return got == sizeof count && count != 0;
    }

    // Open for as long as the process runs, as the queue is.
    int wakeUp;
    // What posters write, on lines of its own: the owner's pops from `taken` and its reads of `source`
    // never touch them.
    alignas(64) QueueLock mutex;
    MessageRing messages;
    ThreadId owner = 0;
    bool closed = true;
    bool ownerWaiting = false;
    // The owner's: messages taken out of `messages` and not yet handed out.
    alignas(64) MessageRing taken;
    // The owner's: the last wait ended on the wake-up, which is still to be read.
    bool wokenUp = false;
};

// Queues by thread id, and the queues that wait for a thread. Posters look a queue up here only when
// the few they remember do not belong to the thread they post to.
class QueueRegistry {
public:
    ThreadQueue* find(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        auto found = queues.find(thread);
        return found == queues.end() ? nullptr : found->second;
    }

    // A queue for the calling thread, not yet listed; null when none can be made.
    ThreadQueue* obtain()
    {
        {
            std::lock_guard lock(mutex);
            if (!spare.empty()) {
                ThreadQueue* queue = spare.back();
                spare.pop_back();
                return queue;
            }
        }
        auto queue = std::make_unique<ThreadQueue>();
        return queue->isUsable() ? queue.release() : nullptr;
    }

    void add(ThreadId thread, ThreadQueue* queue)
    {
        std::lock_guard lock(mutex);
        queues[thread] = queue;
    }

    void remove(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        queues.erase(thread);
    }

    // The thread has ended: its queue waits for the next one.
    void giveBack(ThreadId thread, ThreadQueue* queue)
    {
        queue->abandon();
        std::lock_guard lock(mutex);
        queues.erase(thread);
        spare.push_back(queue);
    }

private:
    std::mutex mutex;
    std::unordered_map<ThreadId, ThreadQueue*> queues;
    std::vector<ThreadQueue*> spare;
};

// Never destroyed: a thread whose owner let go of it without a join may still be giving back its queue
// while the process ends.
QueueRegistry& registry()
{
    static QueueRegistry* const instance = new QueueRegistry;
    return *instance;
}

// The queues a thread posted to last, so that posting to a looper looks nothing up in the common case.
class KnownQueues {
public:
    ThreadQueue* find(ThreadId thread) const
    {
        for (const Known& known : entries)
            if (known.thread == thread)
                return known.queue;
        return nullptr;
    }

    void remember(ThreadId thread, ThreadQueue* queue)
    {
        entries[next] = Known{thread, queue};
        next = (next + 1) % entries.size();
    }

    void forget(ThreadId thread)
    {
        for (Known& known : entries)
            if (known.thread == thread)
                known = Known{};
    }

private:
    struct Known {
        ThreadId thread = 0;
        ThreadQueue* queue = nullptr;
    };
    std::array<Known, 4> entries{};
    std::size_t next = 0;
};

thread_local KnownQueues knownQueues;

// The queue of a thread, as last seen; the caller checks under the queue's lock that it is still its.
ThreadQueue* lookUp(ThreadId thread, bool& remembered)
{
    if (ThreadQueue* queue = knownQueues.find(thread)) {
        remembered = true;
        return queue;
    }
    remembered = false;
    ThreadQueue* queue = registry().find(thread);
    if (queue)
        knownQueues.remember(thread, queue);
    return queue;
}

// The calling thread's own queue. Its destructor covers threads the platform did not start.
struct OwnQueue {
    ThreadQueue* queue = nullptr;
    ThreadId id = 0;

    void destroy()
    {
        if (!queue)
            return;
        registry().giveBack(id, queue);
        queue = nullptr;
    }

    ~OwnQueue() { destroy(); }
};

thread_local OwnQueue ownQueue;

ThreadQueue* currentQueue()
{
    return ownQueue.queue;
}

} // namespace

namespace posix {

void destroyCurrentMessageQueue()
{
    ownQueue.destroy();
}

} // namespace posix

bool createMessageQueue()
{
    if (ownQueue.queue)
        return true;
    ThreadQueue* queue = registry().obtain();
    if (!queue)
        return false;
    ownQueue.id = currentThreadId();
    queue->adopt(ownQueue.id);
    ownQueue.queue = queue;
    registry().add(ownQueue.id, queue);
    return true;
}

bool hasMessageQueue()
{
    return currentQueue() != nullptr;
}

void closeMessageQueue()
{
    if (!ownQueue.queue)
        return;
    ownQueue.queue->shut();
    registry().remove(ownQueue.id);
}

bool postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam)
{
    return postThreadMessage(thread, MSG{nullptr, message, wParam, lParam});
}

bool postThreadMessage(ThreadId thread, const MSG& message)
{
    bool remembered = false;
    ThreadQueue* queue = lookUp(thread, remembered);
    if (queue && queue->push(thread, message))
        return true;
    if (!remembered)
        return false;
    // What was remembered is out of date: the registry has the answer.
    knownQueues.forget(thread);
    queue = lookUp(thread, remembered);
    return queue && queue->push(thread, message);
}

bool wakeThread(ThreadId thread)
{
    bool remembered = false;
    ThreadQueue* queue = lookUp(thread, remembered);
    if (queue && !queue->isOwnedBy(thread)) {
        knownQueues.forget(thread);
        queue = remembered ? lookUp(thread, remembered) : nullptr;
    }
    if (!queue || !queue->isOwnedBy(thread))
        return false;
    queue->signalWakeUp();
    return true;
}

bool getMessage(MSG& message)
{
    ThreadQueue* queue = currentQueue();
    if (!queue)
        return false;
    for (;;) {
        if (queue->source.drain)
            queue->source.drain(queue->source.context);
        if (queue->pop(message))
            return message.message != WM_QUIT;
        if (!queue->waitForMessage())
            return false;
    }
}

bool peekMessage(MSG& message)
{
    ThreadQueue* queue = currentQueue();
    if (!queue)
        return false;
    if (queue->source.drain)
        queue->source.drain(queue->source.context);
    return queue->pop(message);
}

bool setWindowEventSource(const WindowEventSource& source)
{
    ThreadQueue* queue = currentQueue();
    if (!queue)
        return false;
    queue->source = source;
    return true;
}

void clearWindowEventSource()
{
    if (ThreadQueue* queue = currentQueue())
        queue->source = WindowEventSource{};
}

// Key events come with their characters: the window back end posts WM_CHAR as it reads them.
bool translateMessage(const MSG& message)
{
    return false;
}

LRESULT dispatchMessage(const MSG& message)
{
    ThreadQueue* queue = currentQueue();
    if (!queue || !message.hwnd || !queue->source.dispatch)
        return 0;
    return queue->source.dispatch(queue->source.context, message);
}

} // namespace tessera::platform
