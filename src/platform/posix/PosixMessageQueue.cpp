#include <platform/MessageQueue.h>

#include "PosixMessageQueue.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <poll.h>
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
        head = (head + 1) % slots.size();
        --count;
    }
    void push_back(const MSG& message)
    {
        if (count == slots.size()) {
            std::vector<MSG> grown(slots.empty() ? 16 : 2 * slots.size());
            for (std::size_t i = 0; i < count; ++i)
                grown[i] = slots[(head + i) % slots.size()];
            slots.swap(grown);
            head = 0;
        }
        slots[(head + count) % slots.size()] = message;
        ++count;
    }

private:
    std::vector<MSG> slots;
    std::size_t head = 0;
    std::size_t count = 0;
};

// One thread's queue. Other threads only push and wake; the owner pops, waits and owns the window source.
class ThreadQueue {
public:
    ThreadQueue() : wakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~ThreadQueue()
    {
        if (wakeUp >= 0)
            close(wakeUp);
    }
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    bool isUsable() const { return wakeUp >= 0; }

    bool push(const MSG& message)
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            if (closed)
                return false;
            messages.push_back(message);
            wake = std::exchange(ownerWaiting, false);
        }
        if (wake)
            signalWakeUp();
        return true;
    }

    bool pop(MSG& message)
    {
        std::lock_guard lock(mutex);
        if (messages.empty())
            return false;
        message = messages.front();
        messages.pop_front();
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
        drainWakeUp();
        return true;
    }

    void signalWakeUp()
    {
        std::uint64_t one = 1;
        while (write(wakeUp, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    WindowEventSource source;

private:
    void drainWakeUp()
    {
        std::uint64_t count = 0;
        while (read(wakeUp, &count, sizeof count) < 0 && errno == EINTR) {}
    }

    int wakeUp;
    std::mutex mutex;
    MessageRing messages;
    bool closed = false;
    bool ownerWaiting = false;
};

// Queues by thread id. Posters hold a queue by shared pointer, so a queue that its thread closes and
// frees in the meantime is never touched after it is gone.
class QueueRegistry {
public:
    std::shared_ptr<ThreadQueue> find(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        auto found = queues.find(thread);
        return found == queues.end() ? nullptr : found->second;
    }

    void add(ThreadId thread, std::shared_ptr<ThreadQueue> queue)
    {
        std::lock_guard lock(mutex);
        queues[thread] = std::move(queue);
    }

    void remove(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        queues.erase(thread);
    }

private:
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue>> queues;
};

// Never destroyed: a thread whose owner let go of it without a join may still be giving back its queue
// while the process ends.
QueueRegistry& registry()
{
    static QueueRegistry* const instance = new QueueRegistry;
    return *instance;
}

// The calling thread's own queue. Its destructor covers threads the platform did not start.
struct OwnQueue {
    std::shared_ptr<ThreadQueue> queue;
    ThreadId id = 0;

    void destroy()
    {
        if (!queue)
            return;
        queue->shut();
        registry().remove(id);
        queue.reset();
    }

    ~OwnQueue() { destroy(); }
};

thread_local OwnQueue ownQueue;

ThreadQueue* currentQueue()
{
    return ownQueue.queue.get();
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
    auto queue = std::make_shared<ThreadQueue>();
    if (!queue->isUsable())
        return false;
    ownQueue.id = currentThreadId();
    ownQueue.queue = queue;
    registry().add(ownQueue.id, std::move(queue));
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
    std::shared_ptr<ThreadQueue> queue = registry().find(thread);
    return queue && queue->push(message);
}

bool wakeThread(ThreadId thread)
{
    std::shared_ptr<ThreadQueue> queue = registry().find(thread);
    if (!queue)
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
