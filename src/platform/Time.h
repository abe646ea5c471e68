#pragma once

#include <cstdint>
#include <string>

// Wall-clock time and its local text forms; a monotonic clock for measuring intervals.
namespace tessera::platform {

// The current system time in 100-nanosecond ticks since 1 January 1601 UTC.
std::uint64_t getSystemTimeAsFileTime();

// Milliseconds since an arbitrary origin, on a clock that never goes back and that changes of the system
// time do not move: for intervals, not for dates.
std::uint64_t getMonotonicMilliseconds();

// The local date of a file time in the user's short date format (the LC_TIME locale of the environment)
// and the local time of day in 24-hour form, both in the current time zone; empty when not representable.
std::string formatLocalDate(std::uint64_t fileTime);
std::string formatLocalTime(std::uint64_t fileTime);

} // namespace tessera::platform
