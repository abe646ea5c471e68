#include "Win32Api.h"
#include "Win32MessageQueue.h"

#include <platform/runtime/ThreadIds.h>

#include <atomic>
#include <cstdio>
#include <process.h>

namespace tessera::platform {

// Shared by the handle and the running thread; the last of the two to let go frees it. The numbers are
// the framework's own (runtime/ThreadIds.h): Win32 reuses thread ids, and a stale id must only miss.
struct ThreadRecord {
    HANDLE handle = nullptr;
    ThreadRoutine routine = nullptr;
    void* argument = nullptr;
    ThreadId id = 0;
    bool foreign = false;
    std::atomic<bool> finished{false};
    std::atomic<int> holders{1};
};

namespace {

void letGo(ThreadRecord* record)
{
    if (record->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (record->handle)
            ::CloseHandle(record->handle);
        delete record;
    }
}

unsigned __stdcall threadEntry(void* argument)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(argument);
    runtime::setCurrentThreadId(record->id);
    std::uint32_t result = record->routine(record->argument);
    // Posts must fail from here on, not vanish into a queue nobody reads.
    win32::destroyCurrentMessageQueue();
    record->finished.store(true, std::memory_order_release);
    letGo(record);
    return result;
}

} // namespace

ThreadHandle createThread(ThreadRoutine routine, void* argument, bool suspended, ThreadId* id, std::size_t stackSize)
{
    ThreadRecord* record = new ThreadRecord;
    record->routine = routine;
    record->argument = argument;
    record->id = runtime::nextThreadId();
    record->holders.store(2, std::memory_order_relaxed);
    // Always created suspended: the record must hold the handle before the thread can let go of it. The
    // size is a reservation: pages are committed only as the stack grows into them.
    unsigned flags = CREATE_SUSPENDED | (stackSize > 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0);
    std::uintptr_t handle =
        ::_beginthreadex(nullptr, static_cast<unsigned>(stackSize), threadEntry, record, flags, nullptr);
    if (handle == 0) {
        delete record;
        return nullptr;
    }
    record->handle = reinterpret_cast<HANDLE>(handle);
    if (id)
        *id = record->id;
    if (!suspended)
        ::ResumeThread(record->handle);
    return record;
}

bool resumeThread(ThreadHandle thread)
{
    if (!thread || thread->foreign)
        return false;
    return ::ResumeThread(thread->handle) != static_cast<::DWORD>(-1);
}

bool joinThread(ThreadHandle thread)
{
    if (!thread || thread->foreign || thread->id == currentThreadId())
        return false;
    return ::WaitForSingleObject(thread->handle, INFINITE) == WAIT_OBJECT_0;
}

// A thread ended under its routine never sets `finished`; its handle tells.
bool hasThreadEnded(ThreadHandle thread)
{
    if (!thread || thread->foreign)
        return false;
    return thread->finished.load(std::memory_order_acquire) ||
           ::WaitForSingleObject(thread->handle, 0) == WAIT_OBJECT_0;
}

ThreadHandle duplicateCurrentThread()
{
    ThreadRecord* record = new ThreadRecord;
    HANDLE process = ::GetCurrentProcess();
    ::DuplicateHandle(process, ::GetCurrentThread(), process, &record->handle, 0, FALSE, DUPLICATE_SAME_ACCESS);
    record->id = currentThreadId();
    record->foreign = true;
    return record;
}

void closeThread(ThreadHandle thread)
{
    if (thread)
        letGo(thread);
}

void exitProcess(int code)
{
    std::fflush(nullptr);
    // Not ExitProcess: that would run the exit handlers while other threads may still use what they end.
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    ::ExitProcess(static_cast<UINT>(code));
}

void sleep(std::uint32_t milliseconds)
{
    ::Sleep(milliseconds == INFINITE ? INFINITE - 1 : milliseconds);
}

} // namespace tessera::platform
