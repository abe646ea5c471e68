#pragma once

#include <cstdint>

// An auto-reset waitable timer. Armed with a due time and a period, it becomes signalled at each expiry;
// a wait consumes the signal. Periods that pass while nobody waits collapse into a single expiry.
//
// One thread waits on a timer; any thread may arm or cancel it.
namespace tessera::platform {

class WaitableTimer {
public:
    WaitableTimer();
    ~WaitableTimer();
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    // First expiry after dueMilliseconds (0: at once), then every periodMilliseconds (0: no repetition).
    // Re-arming drops an expiry that nobody has consumed yet.
    bool set(std::uint32_t dueMilliseconds, std::uint32_t periodMilliseconds);
    // Disarms the timer and drops an unconsumed expiry.
    bool cancel();

    // Waits without time limit for the next expiry and consumes it.
    bool wait();
    // As wait(), giving up after the time limit; answers whether an expiry was consumed.
    bool wait(std::uint32_t timeoutMilliseconds);

private:
    struct State;
    State* state;
};

} // namespace tessera::platform
