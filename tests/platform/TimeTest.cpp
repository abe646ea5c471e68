#include <platform/Time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace tessera::platform;

namespace {

constexpr std::uint64_t ticksPerSecond = 10000000ull;
// The seconds between the start of 1601 and the start of 1970, in ticks; ticksOf(0) gives exactly
// this value.
constexpr std::uint64_t unixEpochTicks = 11644473600ull * ticksPerSecond;

std::uint64_t ticksOf(std::int64_t unixSeconds)
{
    return unixEpochTicks + std::uint64_t(unixSeconds) * ticksPerSecond;
}

#ifndef _WIN32
// Sets the zone and locale for one test and puts back what was there.
class Environment {
public:
    // The initialisers read the old values before the body overwrites them; saving any later would
    // keep the test's own settings.
    Environment(const char* zone, const char* locale) : zone(saved("TZ")), all(saved("LC_ALL"))
    {
        ::setenv("TZ", zone, 1);
        ::setenv("LC_ALL", locale, 1);
    }
    ~Environment()
    {
        restore("TZ", zone);
        restore("LC_ALL", all);
        ::tzset();
    }

private:
    static std::pair<bool, std::string> saved(const char* name)
    {
        // The flag tells an unset variable from one set to an empty string, so that restore can
        // unset it again.
        const char* value = std::getenv(name);
        return {value != nullptr, value ? value : ""};
    }
    static void restore(const char* name, const std::pair<bool, std::string>& value)
    {
        if (value.first)
            ::setenv(name, value.second.c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::pair<bool, std::string> zone;
    std::pair<bool, std::string> all;
};

#endif

} // namespace

TEST(PlatformTime, SystemTimeCountsFrom1601)
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::uint64_t expected =
        unixEpochTicks + std::chrono::duration_cast<std::chrono::seconds>(now).count() * ticksPerSecond;
    std::uint64_t ticks = getSystemTimeAsFileTime();
    EXPECT_NEAR(double(ticks), double(expected), 5.0 * ticksPerSecond);
}

// The interval clock runs at the rate of real time (here against the C++ library's steady clock) and never
// goes back.
TEST(PlatformTime, MonotonicMillisecondsFollowRealTimeAndNeverGoBack)
{
    using Steady = std::chrono::steady_clock;
    const Steady::time_point start = Steady::now();
    const std::uint64_t first = getMonotonicMilliseconds();
    std::uint64_t last = first;
    while (Steady::now() - start < std::chrono::milliseconds(50)) {
        const std::uint64_t now = getMonotonicMilliseconds();
        ASSERT_GE(now, last);
        last = now;
    }
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start).count();
    // Both clocks tick in their own steps: a few milliseconds either way.
    EXPECT_GE(double(last - first), 50.0 - 5.0);
    EXPECT_LE(double(last - first), double(passed) + 5.0);
}

#ifdef _WIN32
// Windows takes the zone and the date format from the user's settings, not from TZ and LC_ALL: the forms
// are checked, and the time against the C runtime's local time.
TEST(PlatformTime, FormatsInTheUserSettings)
{
    std::time_t seconds = 1614834367;
    std::uint64_t instant = ticksOf(seconds);
    std::tm local = *std::localtime(&seconds);
    char expected[16];
    std::strftime(expected, sizeof expected, "%H:%M:%S", &local);
    EXPECT_EQ(formatLocalTime(instant), expected);
    EXPECT_NE(formatLocalDate(instant).find("21"), std::string::npos) << formatLocalDate(instant);
}
#else
TEST(PlatformTime, FormatsInTheUserLocaleAndZone)
{
    Environment environment("UTC", "C");
    std::uint64_t instant = ticksOf(1614834367) + 1234567; // 2021-03-04 05:06:07.123 UTC
    EXPECT_EQ(formatLocalDate(instant), "03/04/21");
    EXPECT_EQ(formatLocalTime(instant), "05:06:07");
}

TEST(PlatformTime, TimeIsTwentyFourHourAndFollowsTheZone)
{
    // POSIX zone offsets count westwards, so XST-10 is ten hours ahead of UTC: 23:59:58 becomes
    // 09:59:58 on the next day, which also changes the year.
    Environment environment("XST-10", "C");
    std::uint64_t instant = ticksOf(946684798); // 1999-12-31 23:59:58 UTC
    EXPECT_EQ(formatLocalDate(instant), "01/01/00");
    EXPECT_EQ(formatLocalTime(instant), "09:59:58");
    // Three hours behind UTC, so the same instant falls on the day before. This object saved
    // XST-10 and is destroyed first, so the settings unwind in the right order.
    Environment west("XST+3", "C");
    EXPECT_EQ(formatLocalDate(instant), "12/31/99");
    EXPECT_EQ(formatLocalTime(instant), "20:59:58");
}

TEST(PlatformTime, UnknownLocaleFallsBackToC)
{
    Environment environment("UTC", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(formatLocalDate(ticksOf(1614834367)), "03/04/21");
}
#endif
