#include "Win32Api.h"

#include <chrono>
#include <mutex>

namespace tessera::platform {

// A one-shot synchronization (auto-reset) timer that the waiter re-arms for the next period after it has
// consumed an expiry. A periodic system timer would not do: Wine's fires once for each period that passed
// unwatched, where periods missed here must collapse into one expiry.
struct WaitableTimer::State {
    using Clock = std::chrono::steady_clock;

    HANDLE handle = ::CreateWaitableTimerW(nullptr, FALSE, nullptr);
    std::mutex lock;
    std::uint32_t period = 0;
    Clock::time_point next{};

    // Holding the lock.
    bool arm(Clock::time_point due)
    {
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
        // Negative: relative to now, in 100-nanosecond units; -1 is the shortest "at once".
        LARGE_INTEGER relative;
        relative.QuadPart = wait <= 0 ? -1 : -static_cast<LONGLONG>(wait) * 10;
        return ::SetWaitableTimer(handle, &relative, 0, nullptr, nullptr, FALSE) != 0;
    }

    // After a consumed expiry: the first period boundary still to come.
    void consumed()
    {
        std::lock_guard guard(lock);
        if (period == 0)
            return;
        const auto step = std::chrono::milliseconds(period);
        const auto now = Clock::now();
        if (next <= now)
            next += step * ((now - next) / step + 1);
        arm(next);
    }

    bool waitFor(::DWORD milliseconds)
    {
        if (!handle || ::WaitForSingleObject(handle, milliseconds) != WAIT_OBJECT_0)
            return false;
        consumed();
        return true;
    }
};

WaitableTimer::WaitableTimer() : state(new State)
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
    std::lock_guard guard(state->lock);
    state->period = periodMilliseconds;
    state->next = State::Clock::now() + std::chrono::milliseconds(dueMilliseconds);
    return state->arm(state->next);
}

bool WaitableTimer::cancel()
{
    if (!state->handle)
        return false;
    std::lock_guard guard(state->lock);
    state->period = 0;
    if (!::CancelWaitableTimer(state->handle))
        return false;
    // Cancelling leaves the signalled state alone; an expiry nobody consumed is dropped here.
    ::WaitForSingleObject(state->handle, 0);
    return true;
}

bool WaitableTimer::wait()
{
    return state->waitFor(INFINITE);
}

// A time limit is a limit even at its largest value, which the system would take for none.
bool WaitableTimer::wait(std::uint32_t timeoutMilliseconds)
{
    return state->waitFor(timeoutMilliseconds == INFINITE ? INFINITE - 1 : timeoutMilliseconds);
}

} // namespace tessera::platform
