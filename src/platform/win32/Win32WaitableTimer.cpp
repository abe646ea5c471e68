#include "Win32Api.h"

namespace tessera::platform {

// A synchronization (auto-reset) timer: a completed wait consumes the expiry, and periods that pass while
// nobody waits leave it signalled once.
struct WaitableTimer::State {
    HANDLE handle;
};

WaitableTimer::WaitableTimer() : state(new State{::CreateWaitableTimerW(nullptr, FALSE, nullptr)})
{
}

WaitableTimer::~WaitableTimer()
{
    if (state->handle)
        ::CloseHandle(state->handle);
    delete state;
}

bool WaitableTimer::set(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds)
{
    if (!state->handle)
        return false;
    // Negative: relative to now, in 100-nanosecond units; -1 is the shortest "at once".
    LARGE_INTEGER due;
    due.QuadPart = dueMilliseconds == 0 ? -1 : -static_cast<LONGLONG>(dueMilliseconds) * 10000;
    return ::SetWaitableTimer(state->handle, &due, static_cast<LONG>(periodMilliseconds), nullptr, nullptr, FALSE) != 0;
}

bool WaitableTimer::cancel()
{
    if (!state->handle || !::CancelWaitableTimer(state->handle))
        return false;
    // NOTE: cancelling leaves the signalled state alone; an expiry nobody consumed is dropped here.
    ::WaitForSingleObject(state->handle, 0);
    return true;
}

bool WaitableTimer::wait()
{
    return state->handle && ::WaitForSingleObject(state->handle, INFINITE) == WAIT_OBJECT_0;
}

bool WaitableTimer::wait(std::uint32_t timeoutMilliseconds)
{
    ::DWORD limit = timeoutMilliseconds == INFINITE ? INFINITE - 1 : timeoutMilliseconds;
    return state->handle && ::WaitForSingleObject(state->handle, limit) == WAIT_OBJECT_0;
}

} // namespace tessera::platform
