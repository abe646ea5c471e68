#pragma once

#include <cstdint>
#include <string>

// Wall-clock time and its local text forms.
namespace tessera::platform {

// The current system time in 100-nanosecond ticks since 1 January 1601 UTC.
std::uint64_t getSystemTimeAsFileTime();

// The local date of a file time in the user's short date format (the LC_TIME locale of the environment)
// and the local time of day in 24-hour form, both in the current time zone; empty when not representable.
std::string formatLocalDate(std::uint64_t fileTime);
std::string formatLocalTime(std::uint64_t fileTime);

} // namespace tessera::platform
