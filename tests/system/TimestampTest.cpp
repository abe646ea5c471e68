#include <tessera/system/Timestamp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

using namespace tessera::system;

namespace {

constexpr std::uint64_t microsecondsTo1970 = 11644473600ull * 1000000ull;

#ifndef _WIN32
// Fixes the zone and locale for one test and puts back what was there.
class FixedZoneAndLocale {
public:
    FixedZoneAndLocale(const char* zone, const char* locale)
    {
        save("TZ", zone);
        save("LC_ALL", locale);
    }
    ~FixedZoneAndLocale()
    {
        for (const auto& [name, value] : saved) {
            if (value.first)
                ::setenv(name, value.second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        ::tzset();
    }

private:
    void save(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved.push_back({name, {old != nullptr, old ? old : ""}});
        ::setenv(name, value, 1);
    }
    std::vector<std::pair<const char*, std::pair<bool, std::string>>> saved;
};

#endif

} // namespace

TEST(Timestamp, StartsAtZeroAndNamesItsClass)
{
    Timestamp timestamp;
    EXPECT_EQ(timestamp.getValue(), 0u);
    EXPECT_STREQ(timestamp.getClassName().getText(), "Object:Timestamp");
}

TEST(Timestamp, FileTimesBecomeMicroseconds)
{
    EXPECT_EQ(Timestamp(0).getValue(), 0u);
    EXPECT_EQ(Timestamp(19).getValue(), 1u);
    EXPECT_EQ(Timestamp(132223104000000000ull).getValue(), 13222310400000000ull);
}

TEST(Timestamp, NowCountsMicrosecondsSince1601)
{
    Timestamp timestamp;
    timestamp.now();
    auto since1970 =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    double expected = double(microsecondsTo1970 + since1970.count());
    EXPECT_NEAR(double(timestamp.getValue()), expected, 5e6);
}

TEST(Timestamp, NowIsInWholeMilliseconds)
{
    // Several readings, so that one landing on a whole millisecond by chance does not pass the test.
    for (int i = 0; i < 5; ++i) {
        Timestamp timestamp;
        timestamp.now();
        EXPECT_EQ(timestamp.getValue() % 1000, 0u) << timestamp.getValue();
    }
}

// NOTE: the zone and locale come from TZ and LC_ALL on POSIX only; Windows takes them from the user's
// settings, which a test cannot change for itself.
#ifndef _WIN32
TEST(Timestamp, ToStringInAFixedLocaleAndZone)
{
    FixedZoneAndLocale fixed("UTC", "C");
    // 2021-03-04 05:06:07 UTC as a file time.
    Timestamp timestamp((11644473600ull + 1614834367ull) * 10000000ull);
    EXPECT_STREQ(timestamp.toString().getText(), "03/04/21 05:06:07");
    FixedZoneAndLocale east("XST-9", "C");
    EXPECT_STREQ(timestamp.toString().getText(), "03/04/21 14:06:07") << "24-hour local time";
}

TEST(Timestamp, ToStringOfNowIsTodaysDateAndTime)
{
    FixedZoneAndLocale fixed("UTC", "C");
    Timestamp timestamp;
    timestamp.now();
    std::time_t now = std::time(nullptr);
    char today[16];
    std::strftime(today, sizeof today, "%m/%d/%y", std::gmtime(&now));
    std::string text = timestamp.toString().getText();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d\d/\d\d/\d\d [0-2]\d:[0-5]\d:[0-5]\d)"))) << text;
    EXPECT_EQ(text.substr(0, 8), today) << "unless this ran across midnight";
}
#endif
