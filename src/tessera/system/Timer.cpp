/*
 * Maps wall-clock readings onto a time line that begins at a chosen value, through an offset fixed
 * by reset().
 */
#include <tessera/system/Timer.h>

namespace tessera::system {

namespace {

std::int64_t milliseconds(const Timestamp& clock)
{
    return static_cast<std::int64_t>(clock.getValue() / 1000);
}

} // namespace

Timer::Timer(std::int64_t start)
{
    reset(start);
}

void Timer::reset(std::int64_t start)
{
    current = start;
    previous = start;
    elapsed = 0;
    clock.now();
    // Start 0 with the clock at 5000 gives offset -5000; a later reading of 5016 yields 16.
    offset = start - milliseconds(clock);
}

std::int64_t Timer::update()
{
    previous = current;
    clock.now();
    current = milliseconds(clock) + offset;
    elapsed = current - previous;
    return current;
}

} // namespace tessera::system
