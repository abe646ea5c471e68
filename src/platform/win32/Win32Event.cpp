#include "Win32Api.h"

namespace tessera::platform {

// The event's state is kept beside the system's too, under a lock every change takes, so that setting
// a set event, resetting an unset one and waiting for a set one need no call into the system: each such
// call is a round trip to Wine's server, and a loop that is signalled for every message it is posted
// makes one per post.
struct Event::State {
    HANDLE handle;
    bool set;
    mutable ::SRWLOCK lock = SRWLOCK_INIT;

    bool known() const
    {
        ::AcquireSRWLockShared(&lock);
        bool now = set;
        ::ReleaseSRWLockShared(&lock);
        return now;
    }

    // A released waiter passes through the lock before it returns, after the setter has let go of it:
    // the waiter may destroy the event at once.
    bool waitFor(::DWORD limit) const
    {
        if (known())
            return true;
        bool released = ::WaitForSingleObject(handle, limit) == WAIT_OBJECT_0;
        known();
        return released;
    }
};

Event::Event(bool initiallySet)
    : state(new State{::CreateEventW(nullptr, TRUE, initiallySet ? TRUE : FALSE, nullptr), initiallySet})
{
}

Event::~Event()
{
    if (state->handle)
        ::CloseHandle(state->handle);
    delete state;
}

void Event::set()
{
    ::AcquireSRWLockExclusive(&state->lock);
    if (!state->set)
        state->set = ::SetEvent(state->handle) != 0;
    ::ReleaseSRWLockExclusive(&state->lock);
}

void Event::reset()
{
    ::AcquireSRWLockExclusive(&state->lock);
    if (state->set)
        state->set = ::ResetEvent(state->handle) == 0;
    ::ReleaseSRWLockExclusive(&state->lock);
}

// NOTE: PulseEvent misses a waiter that a kernel-mode APC has taken off the wait at that moment; the
// framework's waiters wait in user mode only, where it releases them all.
void Event::pulse()
{
    ::AcquireSRWLockExclusive(&state->lock);
    ::PulseEvent(state->handle);
    state->set = false;
    ::ReleaseSRWLockExclusive(&state->lock);
}

bool Event::isSet() const
{
    return state->known();
}

void Event::wait()
{
    state->waitFor(INFINITE);
}

bool Event::wait(std::uint32_t timeoutMilliseconds)
{
    // INFINITE is all ones: a finite time limit stays finite.
    return state->waitFor(timeoutMilliseconds == INFINITE ? INFINITE - 1 : timeoutMilliseconds);
}

} // namespace tessera::platform
