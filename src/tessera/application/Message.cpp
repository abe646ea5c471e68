#include <tessera/application/Message.h>

#include <tessera/object/Exception.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Thread.h>

#include <platform/ThreadLocalSlot.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace tessera::application {

namespace {

// Builds the pools during static initialisation, after the thread registry (so they go first at exit).
const bool poolsBuilt = (system::Thread::getMainThread(), Message::getPoolLock(), true);

// False once the pools are being destroyed at exit: a thread that ends later leaves its records alone.
std::atomic<bool> poolsOpen{false};

struct PoolsOpen {
    PoolsOpen() { poolsOpen.store(true); }
    ~PoolsOpen() { poolsOpen.store(false); }
};

// A free record in a thread's cache or in a batch of the depot: the first word links the next one; the
// first record of a list also holds how many the list has and, in the depot, the next batch.
struct CachedRecord {
    CachedRecord* next;
    std::size_t count;
    CachedRecord* nextBatch;
};

// Per-thread caches in front of one pool, so that a post takes no process-wide lock in the common case:
// a thread takes records from its own cache and gives them back to it, and only a batch at a time goes
// between a cache and the pool, under the pools' lock. Beside them, a depot keeps whole batches, so
// that a batch that one thread gave back (the receiver of a looper) goes to another (its posters) in a
// few stores. Records in caches and in the depot count as in use for the pool.
//
// The pool's high-water mark holds all the same: once the pool grows beyond what it keeps, every cache
// is emptied into it and records come and go one by one under the lock, as without caches, until the
// pool drains and gives its memory back; then the caches take over again.
//
// A cache's owner takes its list out with an exchange and puts it back afterwards; the lock's holder may
// take a list that is in place at any moment. An owner that puts its list back just as the mark is
// passed sees the mark and gives the list back itself (both sides are sequentially consistent).
template <typename T>
class RecordCaches {
public:
    static_assert(sizeof(T) >= sizeof(CachedRecord) && alignof(T) >= alignof(CachedRecord));

    // Records a cache takes from the pool at once, and keeps when it has too many.
    static constexpr std::size_t BATCH = 32;
    // Records a cache holds at most.
    static constexpr std::size_t CAPACITY = 2 * BATCH;
    // Batches the depot holds at most; beyond them, records go back to the pool.
    static constexpr std::size_t DEPOT_BATCHES = 32;

    // One thread's cache; enrolled with the first record it gives or takes.
    struct Cache {
        std::atomic<CachedRecord*> records{nullptr};
        RecordCaches* caches = nullptr;
    };

    RecordCaches(Allocator<T>& pool, system::Mutex& lock) : pool(pool), lock(lock) {}

    T* take(Cache& cache)
    {
        if (!beyondMark.load(std::memory_order_acquire)) {
            CachedRecord* head = cache.records.exchange(nullptr, std::memory_order_acquire);
            if (!head)
                head = refill(cache);
            if (head) {
                CachedRecord* rest = head->next;
                if (rest)
                    rest->count = head->count - 1;
                putBack(cache, rest);
                return reinterpret_cast<T*>(head);
            }
        }
        system::Mutex::Lock guard(lock);
        T* record = pool.allocate();
        noteGrowth();
        return record;
    }

    void give(Cache& cache, T* record)
    {
        CachedRecord* given = reinterpret_cast<CachedRecord*>(record);
        if (cache.caches && !beyondMark.load(std::memory_order_acquire)) {
            CachedRecord* head = cache.records.exchange(nullptr, std::memory_order_acquire);
            given->next = head;
            given->count = head ? head->count + 1 : 1;
            if (given->count > CAPACITY)
                given = spill(given);
            putBack(cache, given);
            return;
        }
        system::Mutex::Lock guard(lock);
        enrol(cache);
        pool.free(record);
        noteDrain();
    }

    // Records handed out and not given back: every cache is emptied into the pool first, so that the
    // figure is exact whenever no thread is in the middle of taking or giving one.
    std::uint64_t inUse()
    {
        system::Mutex::Lock guard(lock);
        reclaimAll();
        return pool.getRecordsInUse();
    }

    void leave(Cache& cache)
    {
        system::Mutex::Lock guard(lock);
        returnAll(cache.records.exchange(nullptr, std::memory_order_seq_cst));
        std::erase(caches, &cache);
        cache.caches = nullptr;
        noteDrain();
    }

private:
    // Under the lock: the cache is listed, so that the lock's holder can find its records.
    void enrol(Cache& cache)
    {
        if (cache.caches)
            return;
        cache.caches = this;
        caches.push_back(&cache);
    }

    // A batch for an empty cache; null while the pool is beyond its mark.
    CachedRecord* refill(Cache& cache)
    {
        if (!cache.caches) {
            system::Mutex::Lock guard(lock);
            enrol(cache);
        }
        if (beyondMark.load(std::memory_order_acquire))
            return nullptr;
        {
            std::lock_guard guard(depotLock);
            if (CachedRecord* batch = depot) {
                depot = batch->nextBatch;
                --depotBatches;
                return batch;
            }
        }
        system::Mutex::Lock guard(lock);
        if (beyondMark.load(std::memory_order_relaxed))
            return nullptr;
        CachedRecord* list = nullptr;
        for (std::size_t i = 0; i < BATCH; ++i) {
            CachedRecord* record = reinterpret_cast<CachedRecord*>(pool.allocate());
            record->next = list;
            list = record;
        }
        list->count = BATCH;
        noteGrowth();
        return list;
    }

    // Keeps a batch of an overfull list and gives the rest to the pool.
    CachedRecord* spill(CachedRecord* list)
    {
        CachedRecord* last = list;
        for (std::size_t i = 1; i < BATCH; ++i)
            last = last->next;
        CachedRecord* rest = last->next;
        last->next = nullptr;
        rest->count = list->count - BATCH;
        list->count = BATCH;
        {
            // Seen under the depot's lock: once the mark is passed, the depot is emptied under it.
            std::lock_guard guard(depotLock);
            if (depotBatches < DEPOT_BATCHES && !beyondMark.load(std::memory_order_seq_cst)) {
                rest->nextBatch = depot;
                depot = rest;
                ++depotBatches;
                return list;
            }
        }
        system::Mutex::Lock guard(lock);
        returnAll(rest);
        noteDrain();
        return list;
    }

    void putBack(Cache& cache, CachedRecord* list)
    {
        cache.records.store(list, std::memory_order_seq_cst);
        if (beyondMark.load(std::memory_order_seq_cst)) {
            system::Mutex::Lock guard(lock);
            returnAll(cache.records.exchange(nullptr, std::memory_order_seq_cst));
            noteDrain();
        }
    }

    // Under the lock.
    void returnAll(CachedRecord* list)
    {
        while (list) {
            CachedRecord* next = list->next;
            pool.free(reinterpret_cast<T*>(list));
            list = next;
        }
    }

    // Under the lock.
    void reclaimAll()
    {
        for (Cache* cache : caches)
            returnAll(cache->records.exchange(nullptr, std::memory_order_seq_cst));
        CachedRecord* batches;
        {
            std::lock_guard guard(depotLock);
            batches = std::exchange(depot, nullptr);
            depotBatches = 0;
        }
        while (CachedRecord* batch = batches) {
            batches = batch->nextBatch;
            returnAll(batch);
        }
        noteDrain();
    }

    // Under the lock, after the pool may have grown: beyond the mark, the caches give everything back.
    void noteGrowth()
    {
        if (beyondMark.load(std::memory_order_relaxed) || !pool.isBeyondHighWaterMark())
            return;
        beyondMark.store(true, std::memory_order_seq_cst);
        reclaimAll();
    }

    // Under the lock, after records came back: once the pool has given its memory back, caches resume.
    void noteDrain()
    {
        if (beyondMark.load(std::memory_order_relaxed) && !pool.isBeyondHighWaterMark())
            beyondMark.store(false, std::memory_order_release);
    }

    Allocator<T>& pool;
    system::Mutex& lock;
    std::vector<Cache*> caches;
    // Whole batches, under a lock of their own (taken after the pools' lock where both are held), so that
    // trading a batch never waits for the pool.
    alignas(64) std::mutex depotLock;
    CachedRecord* depot = nullptr;
    std::size_t depotBatches = 0;
    // Read by every take and give: on a line that only passing the mark writes.
    alignas(64) std::atomic<bool> beyondMark{false};
};

// Never destroyed: threads may still end, and give back their caches, while the process exits.
RecordCaches<Message>& messageCaches()
{
    static RecordCaches<Message>* const caches =
        new RecordCaches<Message>(Message::getMessagePool(), Message::getPoolLock());
    return *caches;
}

RecordCaches<Message::Parameter>& parameterCaches()
{
    static RecordCaches<Message::Parameter>* const caches =
        new RecordCaches<Message::Parameter>(Message::getParameterPool(), Message::getPoolLock());
    return *caches;
}

// A thread's caches of both pools, on lines of their own since every take and give writes them. Not
// thread_local objects, whose destruction at thread exit not every runtime orders after their storage:
// a slot's exit callback ends them instead.
struct alignas(64) ThreadCaches {
    RecordCaches<Message>::Cache messages;
    RecordCaches<Message::Parameter>::Cache parameters;
};

thread_local ThreadCaches* threadCaches = nullptr;

void endThreadCaches(void* value)
{
    ThreadCaches* ended = static_cast<ThreadCaches*>(value);
    // Messages made later on this thread (by what else ends with it) start a cache of their own.
    threadCaches = nullptr;
    // A thread that ends while the process exits leaves its records where they are.
    if (!poolsOpen.load())
        return;
    messageCaches().leave(ended->messages);
    parameterCaches().leave(ended->parameters);
    delete ended;
}

platform::ThreadLocalSlot& threadCachesSlot()
{
    static platform::ThreadLocalSlot* const slot = new platform::ThreadLocalSlot(endThreadCaches);
    return *slot;
}

ThreadCaches& ownCaches()
{
    if (!threadCaches) [[unlikely]] {
        threadCaches = new ThreadCaches;
        threadCachesSlot().set(threadCaches);
    }
    return *threadCaches;
}

} // namespace

Message::Parameter::Parameter(const char* parameterName, const void* data, std::size_t size)
{
    // Bounded scan, since a long name may have no NUL within reach: 60 characters copy 48 and pad
    // none, 5 copy 5 and pad 43.
    std::size_t length = 0;
    while (length < NAME_SIZE && parameterName[length] != '\0')
        ++length;
    std::memcpy(name, parameterName, length);
    std::memset(name + length, 0, NAME_SIZE - length);
    // A 4-byte value leaves the other 12 bytes zero.
    std::memset(value, 0, VALUE_SIZE);
    std::memcpy(value, data, size);
}

String Message::Parameter::getName() const
{
    char text[NAME_SIZE + 1];
    std::memcpy(text, name, NAME_SIZE);
    text[NAME_SIZE] = '\0';
    return String(text);
}

Allocator<Message::Parameter>& Message::getParameterPool()
{
    static Allocator<Parameter> pool(POOL_HIGH_WATER_MARK);
    return pool;
}

Allocator<Message>& Message::getMessagePool()
{
    getParameterPool();
    static Allocator<Message> pool(POOL_HIGH_WATER_MARK);
    return pool;
}

system::Mutex& Message::getPoolLock()
{
    getMessagePool();
    static system::Mutex lock;
    static PoolsOpen open;
    return lock;
}

std::uint64_t Message::getMessagesInUse()
{
    return messageCaches().inUse();
}

std::uint64_t Message::getParametersInUse()
{
    return parameterCaches().inUse();
}

Message* Message::create(std::uint32_t what, Handler* target)
{
    return new (messageCaches().take(ownCaches().messages)) Message(what, target);
}

void Message::destroy(Message* message)
{
    message->clearParameters();
    message->~Message();
    messageCaches().give(ownCaches().messages, message);
}

void Message::release()
{
    // A count of 2 drops to 1; 1 or 0 destroys, so the unsigned count never wraps.
    if (referenceCount < 2)
        destroy(this);
    else
        --referenceCount;
}

Message::Parameter* Message::find(const char* name) const
{
    for (Parameter* parameter : parameters)
        if (parameter->hasName(name))
            return parameter;
    return nullptr;
}

Message::Parameter* Message::addParameter(const char* name, const void* value, std::size_t size)
{
    if (size > Parameter::VALUE_SIZE)
        throw Exception("A message parameter holds at most 16 bytes.");
    Parameter* parameter = new (parameterCaches().take(ownCaches().parameters)) Parameter(name, value, size);
    parameters.add(parameter);
    return parameter;
}

void Message::clearParameters()
{
    while (Parameter* parameter = parameters.getFirst()) {
        parameters.remove(parameter);
        parameter->~Parameter();
        parameterCaches().give(ownCaches().parameters, parameter);
    }
}

} // namespace tessera::application
