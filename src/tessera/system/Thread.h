#pragma once

#include <tessera/container/Chain.h>
#include <tessera/container/Chainable.h>
#include <tessera/object/Object.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/types/String.h>

#include <platform/Event.h>
#include <platform/Thread.h>
#include <platform/ThreadLocalSlot.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tessera::system {

// Runs its virtual run() on a new operating-system thread. Every thread the framework started or adopted
// is in a process-wide registry, so any code can ask for the Thread of the thread it runs on.
//
// The owner (the thread that starts it) calls start and join; the body runs run() on the new thread.
// isRunning and current may be called from any thread. While the body runs, only the owner and the body
// hold references, and the owner releases only after join(), since reference counts are not atomic.
class Thread : public Object, public Chainable<Thread> {
    TESSERA_CLASS(Object, "Thread")

public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() override;

    // The body; the default does nothing and answers true.
    virtual bool run();

    // Starts the body on a new thread; with waitUntilRunning, returns only once run() has begun. Answers
    // true, also when the body is already running.
    bool start(bool waitUntilRunning);
    // Waits for the end of a body started by start() and answers true, also when that body has already
    // ended and nobody has joined it yet. Answers false at once on the thread itself, for a thread that was
    // never started or was already joined, and for an adopted thread.
    bool join();
    // Whether the thread has started and not yet finished its run().
    bool isRunning() const { return started.isSignalled(); }
    // Whether a started body's operating-system thread has ended: its run() returned, or the thread was
    // ended under it (a thread that ends so never clears its running state). Any thread.
    bool hasEnded();
    // Reserves that many bytes of stack for the bodies started after this call; 0, the default, keeps the
    // system's default (8 MiB on Linux, the program's own on Windows, often 1 or 2 MiB).
    void setStackSize(std::size_t bytes) { stackSize = bytes; }
    // The stack size the next start reserves; 0 for the system's default.
    std::size_t getStackSize() const { return stackSize; }
    // The operating-system thread id while the body runs (or of an adopted thread); 0 otherwise.
    platform::ThreadId getId() const { return id.load(std::memory_order_acquire); }

    // The calling thread's Thread, adopting a thread the framework did not start. Never null.
    static Thread* current();

    // Process-wide state, built on first use; static initialisation asks for getMainThread, so that all
    // four exist, in this order, before the entry routine runs.
    static Chain<Thread>& getRegistry();
    // The lock of the registry.
    static Mutex& getRegistryLock();
    // The thread-local slot that holds each thread's Thread.
    static platform::ThreadLocalSlot& getSlot();
    // The main thread, adopted during static initialisation.
    static Thread* getMainThread();

private:
    static std::uint32_t startRoutine(void* argument);
    static Thread* adoptCurrent();
    void finish();
    void collect();
    void abandon();

    Signal started;
    // Set once the body has begun, until the next start: start(true) waits on it, since `started` may
    // already be cleared again by a body that ended at once.
    platform::Event begun;
    // Kept after the body ends until join() or the next start() collects the thread.
    platform::ThreadHandle handle = nullptr;
    std::atomic<platform::ThreadId> id{0};
    // Set when run() has returned; the operating-system thread may still be finishing.
    std::atomic<bool> bodyOver{false};
    bool adopted = false;
    std::size_t stackSize = 0;
    std::mutex handleLock;
};

} // namespace tessera::system
