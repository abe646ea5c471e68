#include <tessera/system/Timestamp.h>

#include <platform/Time.h>

#include <string>

namespace tessera::system {

void Timestamp::now()
{
    value = platform::getSystemTimeAsFileTime() / 10;
}

String Timestamp::toString() const
{
    std::uint64_t fileTime = value * 10;
    std::string text = platform::formatLocalDate(fileTime) + " " + platform::formatLocalTime(fileTime);
    return String(text.c_str());
}

} // namespace tessera::system
