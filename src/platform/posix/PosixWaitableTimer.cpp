#include <platform/WaitableTimer.h>

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tessera::platform {

struct WaitableTimer::State {
    int descriptor;
};

namespace {

timespec fromMilliseconds(std::uint32_t milliseconds)
{
    return timespec{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
}

// Reading the expiry count consumes every period that passed since the last read: they collapse into one.
// The wait comes first: a periodic waiter is nearly always early, and a read before it would only fail.
bool waitFor(int descriptor, int timeoutMilliseconds)
{
    if (descriptor < 0)
        return false;
    for (;;) {
        pollfd entry{descriptor, POLLIN, 0};
        int ready = poll(&entry, 1, timeoutMilliseconds);
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
        std::uint64_t expiries = 0;
        if (read(descriptor, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries))
            return true;
        // Another waiter took the expiry: wait for the next one.
        if (errno != EAGAIN && errno != EINTR)
            return false;
    }
}

} // namespace

WaitableTimer::WaitableTimer() : state(new State{timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)})
{
}

WaitableTimer::~WaitableTimer()
{
    if (state->descriptor >= 0)
        close(state->descriptor);
    delete state;
}

bool WaitableTimer::set(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds)
{
    itimerspec timing{};
    timing.it_value = fromMilliseconds(dueMilliseconds);
    // A zero value would disarm the timer: "at once" is the shortest relative time instead.
    if (dueMilliseconds == 0)
        timing.it_value.tv_nsec = 1;
    timing.it_interval = fromMilliseconds(periodMilliseconds);
    return state->descriptor >= 0 && timerfd_settime(state->descriptor, 0, &timing, nullptr) == 0;
}

bool WaitableTimer::cancel()
{
    itimerspec timing{};
    return state->descriptor >= 0 && timerfd_settime(state->descriptor, 0, &timing, nullptr) == 0;
}

bool WaitableTimer::wait()
{
    return waitFor(state->descriptor, -1);
}

bool WaitableTimer::wait(std::uint32_t timeoutMilliseconds)
{
    return waitFor(state->descriptor, static_cast<int>(timeoutMilliseconds));
}

} // namespace tessera::platform
