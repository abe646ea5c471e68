/*
 * Film time is built from the differences between readings of a millisecond source, each cut to a
 * range before it is added, so that the source's absolute value never matters.
 */
#include "ShapeClock.h"

#include <platform/Time.h>

#include <algorithm>

namespace tessera::demo {

ShapeClock::ShapeClock(std::int64_t start) : ShapeClock(start, platform::getMonotonicMilliseconds)
{
}

ShapeClock::ShapeClock(std::int64_t start, Source clockSource) : source(clockSource)
{
    reset(start);
}

void ShapeClock::reset(std::int64_t start)
{
    lastReading = source();
    current = start;
    elapsed = 0;
}

std::int64_t ShapeClock::update()
{
    const std::uint64_t reading = source();
    // The readings are unsigned: without the comparison a source going from 500 back to 400 would
    // wrap to a huge difference and count as 100 ms.
    const std::uint64_t passed = reading > lastReading ? reading - lastReading : 0;
    lastReading = reading;
    elapsed = std::int64_t(std::min<std::uint64_t>(passed, MAX_STEP_MS));
    current += elapsed;
    return current;
}

void ShapeClock::setSource(Source clockSource)
{
    source = clockSource;
    lastReading = source();
}

} // namespace tessera::demo
