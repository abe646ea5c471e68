#include <tessera/system/Thread.h>

#include <tessera/object/Exception.h>

#include <platform/MessageQueue.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <new>

namespace tessera::system {

namespace {

// Adopts the main thread during static initialisation, before the entry routine runs.
Thread* const mainThreadAtStart = Thread::getMainThread();

// Out of memory with nothing naming what was being done; a thread that knows catches the exhaustion itself
// and throws an Exception that names it.
constexpr const char* OUT_OF_MEMORY = "out of memory";

std::atomic<bool> ending{false};

// The other threads keep running until the process is gone (a ticker still invalidating a window, say), so
// the process ends without destroying the static objects they use. Only the first thread to get here
// speaks: the text is one line, whatever else fails at the same moment.
[[noreturn]] void exitAfterEscapedException(const char* text, std::size_t length)
{
    if (ending.exchange(true)) {
        for (;;)
            platform::sleep(1000);
    }
    if (text) {
        std::fwrite(text, 1, length, stdout);
        if (length == 0 || text[length - 1] != '\n')
            std::fputc('\n', stdout);
    }
    platform::exitProcess(-1);
}

// Copying the message may itself run out of memory.
[[noreturn]] void exitAfterEscapedException(const Exception& exception)
{
    try {
        String text = exception.toString();
        exitAfterEscapedException(text.getText(), text.getLength());
    } catch (const std::bad_alloc&) {
        exitAfterEscapedException(OUT_OF_MEMORY, std::strlen(OUT_OF_MEMORY));
    }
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

bool Thread::hasEnded()
{
    std::lock_guard guard(handleLock);
    return handle && (bodyOver.load(std::memory_order_acquire) || platform::hasThreadEnded(handle));
}

// A thread ended under its body (no finish ran) is given up as finish would have: running state, registry
// and the body's reference.
void Thread::collect()
{
    bool abandoned = false;
    {
        std::lock_guard guard(handleLock);
        if (handle && platform::hasThreadEnded(handle)) {
            abandoned = !bodyOver.load(std::memory_order_acquire);
            platform::closeThread(handle);
            handle = nullptr;
        }
    }
    if (abandoned)
        abandon();
}

void Thread::abandon()
{
    started.reset();
    bodyOver.store(true, std::memory_order_release);
    id.store(0, std::memory_order_release);
    {
        Mutex::Lock lock(getRegistryLock());
        getRegistry().remove(this);
    }
    release();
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
    } catch (abi::__forced_unwind&) {
        // The thread is being ended under its body (pthread_exit, cancellation): it ends, the process goes on.
        thread->finish();
        throw;
    } catch (const Exception& exception) {
        exitAfterEscapedException(exception);
    } catch (const std::bad_alloc&) {
        exitAfterEscapedException(OUT_OF_MEMORY, std::strlen(OUT_OF_MEMORY));
    } catch (...) {
        exitAfterEscapedException(nullptr, 0);
    }
    thread->finish();
    return 0;
}

// Ends a body: the registry's and the body's references go, which may destroy the thread object.
void Thread::finish()
{
    // bodyOver comes first: a start() made as soon as isRunning() turns false must see the body over, or
    // it would take the old handle for a running body and start nothing.
    bodyOver.store(true, std::memory_order_release);
    id.store(0, std::memory_order_release);
    started.reset();
    {
        Mutex::Lock lock(getRegistryLock());
        getRegistry().remove(this);
    }
    getSlot().set(nullptr);
    release();
}

} // namespace tessera::system
