#pragma once

#include <tessera/system/Timestamp.h>

#include <cstdint>

namespace tessera::system {

// A millisecond clock that starts from a chosen value and reports, at each update, its time and the time
// since the previous update. It reads wall-clock time, so it follows changes of the system clock.
class Timer : public Object {
    TESSERA_CLASS(Object, "Timer")

public:
    // A timer whose time starts at start milliseconds.
    explicit Timer(std::int64_t start = 0);

    // Makes the timer read start from now on; elapsed becomes 0.
    void reset(std::int64_t start);
    // Reads the clock; answers the new current time.
    std::int64_t update();

    // The time as of the last update, in milliseconds.
    std::int64_t getCurrent() const { return current; }
    // The time as of the update before it.
    std::int64_t getPrevious() const { return previous; }
    // Milliseconds between the last two updates.
    std::int64_t getElapsed() const { return elapsed; }

private:
    Timestamp clock;
    std::int64_t offset = 0;
    std::int64_t current = 0;
    std::int64_t previous = 0;
    std::int64_t elapsed = 0;
};

} // namespace tessera::system
