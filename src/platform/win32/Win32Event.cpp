#include "Win32Api.h"

namespace tessera::platform {

struct Event::State {
    HANDLE handle;
};

Event::Event(bool initiallySet) : state(new State{::CreateEventW(nullptr, TRUE, initiallySet ? TRUE : FALSE, nullptr)})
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
    ::SetEvent(state->handle);
}

void Event::reset()
{
    ::ResetEvent(state->handle);
}

// NOTE: PulseEvent misses a waiter that a kernel-mode APC has taken off the wait at that moment; the
// framework's waiters wait in user mode only, where it releases them all.
void Event::pulse()
{
    ::PulseEvent(state->handle);
}

bool Event::isSet() const
{
    return ::WaitForSingleObject(state->handle, 0) == WAIT_OBJECT_0;
}

void Event::wait()
{
    ::WaitForSingleObject(state->handle, INFINITE);
}

bool Event::wait(std::uint32_t timeoutMilliseconds)
{
    // INFINITE is all ones: a finite time limit stays finite.
    ::DWORD limit = timeoutMilliseconds == INFINITE ? INFINITE - 1 : timeoutMilliseconds;
    return ::WaitForSingleObject(state->handle, limit) == WAIT_OBJECT_0;
}

} // namespace tessera::platform
