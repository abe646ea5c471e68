#include <tessera/system/Timestamp.h>

#include <platform/Time.h>

#include <string>

namespace tessera::system {

// The system time is read in whole milliseconds, the resolution the timers are built on.
void Timestamp::now()
{
    constexpr std::uint64_t microsecondsPerMillisecond = 1000;
    std::uint64_t microseconds = platform::getSystemTimeAsFileTime() / 10;
    value = microseconds - microseconds % microsecondsPerMillisecond;
}

String Timestamp::toString() const
{
    std::uint64_t fileTime = value * 10;
    std::string text = platform::formatLocalDate(fileTime) + " " + platform::formatLocalTime(fileTime);
    return String(text.c_str());
}

} // namespace tessera::system
