#include "Win32Api.h"

namespace tessera::platform {

namespace {

bool toLocalTime(std::uint64_t fileTime, SYSTEMTIME& local)
{
    FILETIME utc{static_cast<::DWORD>(fileTime), static_cast<::DWORD>(fileTime >> 32)};
    SYSTEMTIME universal;
    // The null zone means the current one; daylight saving is applied for the date being
    // converted, not for today.
    return ::FileTimeToSystemTime(&utc, &universal) && ::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
}

} // namespace

std::uint64_t getSystemTimeAsFileTime()
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The performance counter, split so that the product cannot overflow however long the machine has run.
std::uint64_t getMonotonicMilliseconds()
{
    LARGE_INTEGER frequency, counter;
    if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !::QueryPerformanceCounter(&counter))
        return ::GetTickCount64();
    const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
    const auto perSecond = static_cast<std::uint64_t>(frequency.QuadPart);
    return ticks / perSecond * 1000u + ticks % perSecond * 1000u / perSecond;
}

std::string formatLocalDate(std::uint64_t fileTime)
{
    SYSTEMTIME local;
    if (!toLocalTime(fileTime, local))
        return std::string();
    wchar_t text[64];
    if (::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, text, 64) == 0)
        return std::string();
    return win32::narrow(text);
}

// The user's own time format may count hours to 12: the form is fixed to 24 hours.
std::string formatLocalTime(std::uint64_t fileTime)
{
    SYSTEMTIME local;
    if (!toLocalTime(fileTime, local))
        return std::string();
    wchar_t text[64];
    // HH pads the hour to two digits, as in 09:05:03.
    if (::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, L"HH':'mm':'ss", text, 64) == 0)
        return std::string();
    return win32::narrow(text);
}

} // namespace tessera::platform
