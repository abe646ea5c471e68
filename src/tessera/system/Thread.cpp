#include <tessera/system/Thread.h>

#include <tessera/object/Exception.h>

#include <platform/MessageQueue.h>

#include <cstdio>

namespace tessera::system {

namespace {

// Adopts the main thread during static initialisation, before the entry routine runs.
Thread* const mainThreadAtStart = Thread::getMainThread();

// The other threads keep running until the process is gone (a ticker still invalidating a window, say), so
// the process ends without destroying the static objects they use.
[[noreturn]] void exitAfterEscapedException(const Exception* exception)
{
    if (exception) {
        String text = exception->toString();
        std::fwrite(text.getText(), 1, text.getLength(), stdout);
    }
    platform::exitProcess(-1);
}

} // namespace

Chain<Thread>& Thread::getRegistry()
{
    static Chain<Thread> registry;
    return registry;
}

Mutex& Thread::getRegistryLock()
{
    getRegistry();
    static Mutex lock;
    return lock;
}

platform::ThreadLocalSlot& Thread::getSlot()
{
    getRegistryLock();
    static platform::ThreadLocalSlot slot;
    return slot;
}

Thread* Thread::getMainThread()
{
    getSlot();
    static Thread* const mainThread = current();
    return mainThread;
}

Thread::~Thread()
{
    {
        Mutex::Lock lock(getRegistryLock());
        unlink();
    }
    if (handle)
        platform::closeThread(handle);
}

bool Thread::run()
{
    return true;
}

bool Thread::start(bool waitUntilRunning)
{
    {
        std::lock_guard guard(handleLock);
        if (adopted)
            return true;
        if (handle) {
            if (!bodyOver.load(std::memory_order_acquire))
                return true;
            // The previous body is over but nobody joined it: wait for its last steps before starting anew.
            platform::joinThread(handle);
            platform::closeThread(handle);
            handle = nullptr;
        }
        retain();
        {
            Mutex::Lock lock(getRegistryLock());
            getRegistry().add(this);
        }
        started.reset();
        begun.reset();
        bodyOver.store(false, std::memory_order_release);
        platform::ThreadId newId = 0;
        handle = platform::createThread(startRoutine, this, true, &newId, stackSize);
        if (!handle) {
            // Nothing runs: give back what the body would have given back.
            {
                Mutex::Lock lock(getRegistryLock());
                getRegistry().remove(this);
            }
            release();
            return true;
        }
        id.store(newId, std::memory_order_release);
        platform::resumeThread(handle);
    }
    if (waitUntilRunning)
        begun.wait();
    return true;
}

bool Thread::join()
{
    platform::ThreadHandle joined;
    {
        std::lock_guard guard(handleLock);
        if (adopted || !handle || getSlot().get() == this)
            return false;
        joined = handle;
    }
    bool ended = platform::joinThread(joined);
    collect();
    return ended;
}

void Thread::collect()
{
    std::lock_guard guard(handleLock);
    if (handle && platform::hasThreadEnded(handle)) {
        platform::closeThread(handle);
        handle = nullptr;
    }
}

Thread* Thread::current()
{
    platform::ThreadLocalSlot& slot = getSlot();
    if (Thread* thread = static_cast<Thread*>(slot.get()))
        return thread;
    platform::ThreadId self = platform::currentThreadId();
    {
        Mutex::Lock lock(getRegistryLock());
        for (Thread* thread : getRegistry()) {
            if (thread->getId() == self) {
                slot.set(thread);
                return thread;
            }
        }
    }
    return adoptCurrent();
}

// The adopted thread keeps the creator's reference and the registry's until the process ends.
Thread* Thread::adoptCurrent()
{
    Thread* thread = new Thread;
    thread->adopted = true;
    thread->handle = platform::duplicateCurrentThread();
    thread->id.store(platform::currentThreadId(), std::memory_order_release);
    {
        Mutex::Lock lock(getRegistryLock());
        getRegistry().add(thread);
    }
    getSlot().set(thread);
    return thread;
}

std::uint32_t Thread::startRoutine(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    platform::createMessageQueue();
    getSlot().set(thread);
    thread->started.signal();
    thread->begun.set();
    try {
        thread->run();
    } catch (const Exception& exception) {
        exitAfterEscapedException(&exception);
    } catch (...) {
        exitAfterEscapedException(nullptr);
    }
    thread->finish();
    return 0;
}

// Ends a body: the registry's and the body's references go, which may destroy the thread object.
void Thread::finish()
{
    started.reset();
    bodyOver.store(true, std::memory_order_release);
    id.store(0, std::memory_order_release);
    {
        Mutex::Lock lock(getRegistryLock());
        getRegistry().remove(this);
    }
    getSlot().set(nullptr);
    release();
}

} // namespace tessera::system
