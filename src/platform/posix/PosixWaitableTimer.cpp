#include <platform/WaitableTimer.h>

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tessera::platform {

namespace {

timespec fromMilliseconds(std::uint32_t milliseconds)
{
    return timespec{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
}

} // namespace

WaitableTimer::WaitableTimer() : descriptor(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
}

WaitableTimer::~WaitableTimer()
{
    if (descriptor >= 0)
        close(descriptor);
}

bool WaitableTimer::set(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds)
{
    itimerspec timing{};
    timing.it_value = fromMilliseconds(dueMilliseconds);
    // A zero value would disarm the timer: "at once" is the shortest relative time instead.
    if (dueMilliseconds == 0)
        timing.it_value.tv_nsec = 1;
    timing.it_interval = fromMilliseconds(periodMilliseconds);
    return descriptor >= 0 && timerfd_settime(descriptor, 0, &timing, nullptr) == 0;
}

bool WaitableTimer::cancel()
{
    itimerspec timing{};
    return descriptor >= 0 && timerfd_settime(descriptor, 0, &timing, nullptr) == 0;
}

bool WaitableTimer::wait()
{
    return waitFor(-1);
}

bool WaitableTimer::wait(std::uint32_t timeoutMilliseconds)
{
    return waitFor(static_cast<int>(timeoutMilliseconds));
}

// Reading the expiry count consumes every period that passed since the last read: they collapse into one.
bool WaitableTimer::waitFor(int timeoutMilliseconds)
{
    if (descriptor < 0)
        return false;
    for (;;) {
        std::uint64_t expiries = 0;
        if (read(descriptor, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries))
            return true;
        if (errno != EAGAIN && errno != EINTR)
            return false;
        pollfd entry{descriptor, POLLIN, 0};
        int ready = poll(&entry, 1, timeoutMilliseconds);
        if (ready == 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace tessera::platform
