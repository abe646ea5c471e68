/*
 * Reads the system clocks and formats file times, which count 100-nanosecond ticks from 1601, as
 * local date and time text. Both formatters convert to local time first, return an empty string if
 * that fails, and then build a UserTimeLocale for just that one call.
 */
#include <platform/Time.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace tessera::platform {

namespace {

// Seconds from the start of 1601 to the start of 1970, the Unix epoch.
constexpr std::int64_t epochDifference = 11644473600LL;
constexpr std::uint64_t ticksPerSecond = 10000000ULL;
constexpr std::size_t bufferSize = 64;

// The user's time conventions: the environment's LC_TIME locale, or "C" when it is not installed.
class UserTimeLocale {
public:
    UserTimeLocale()
    {
        locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!locale)
            locale = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
    ~UserTimeLocale()
    {
        if (locale)
            ::freelocale(locale);
    }
    // A copy would free the same locale twice.
    UserTimeLocale(const UserTimeLocale&) = delete;
    UserTimeLocale& operator=(const UserTimeLocale&) = delete;

    locale_t get() const { return locale; }

private:
    locale_t locale;
};

bool toLocalTime(std::uint64_t fileTime, struct tm& local)
{
    // File time 116444736000000000 gives 11644473600 seconds, less the difference 0: the start of
    // 1970 in UTC. Fractions of a second are dropped.
    std::time_t seconds =
        static_cast<std::time_t>(static_cast<std::int64_t>(fileTime / ticksPerSecond) - epochDifference);
    // NOTE: localtime_r need not read TZ again; tzset makes a changed zone take effect.
    ::tzset();
    return ::localtime_r(&seconds, &local) != nullptr;
}

std::string format(const char* pattern, const struct tm& local, locale_t locale)
{
    char buffer[bufferSize];
    // strftime returns 0 when the text does not fit the buffer, which yields an empty string.
    std::size_t n = locale ? ::strftime_l(buffer, sizeof buffer, pattern, &local, locale)
                           : ::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, n);
}

// The locale's own time format when it already counts hours to 24, else hours, minutes and seconds.
std::string twentyFourHourPattern(locale_t locale)
{
    const char* pattern = locale ? ::nl_langinfo_l(T_FMT, locale) : nullptr;
    if (!pattern || !*pattern)
        return "%H:%M:%S";
    // A locale format of "%I:%M:%S %p" matches "%I" and is replaced, while "%T" passes and is
    // kept.
    for (const char* twelveHour : {"%I", "%l", "%p", "%P", "%r", "%OI"}) {
        if (std::strstr(pattern, twelveHour))
            return "%H:%M:%S";
    }
    // Copied into the string, so the result does not depend on the locale staying alive.
    return pattern;
}

} // namespace

std::uint64_t getSystemTimeAsFileTime()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec + epochDifference) * ticksPerSecond +
           static_cast<std::uint64_t>(now.tv_nsec / 100);
}

std::uint64_t getMonotonicMilliseconds()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345678901 ns give 2345; the rest of the millisecond is cut off.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

std::string formatLocalDate(std::uint64_t fileTime)
{
    struct tm local {};
    if (!toLocalTime(fileTime, local))
        return std::string();
    UserTimeLocale locale;
    return format("%x", local, locale.get());
}

std::string formatLocalTime(std::uint64_t fileTime)
{
    struct tm local {};
    if (!toLocalTime(fileTime, local))
        return std::string();
    UserTimeLocale locale;
    return format(twentyFourHourPattern(locale.get()).c_str(), local, locale.get());
}

} // namespace tessera::platform
