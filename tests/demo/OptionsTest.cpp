// The demo's command line: what it accepts and what it turns down, without starting anything.
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera::demo::test {
namespace {

// The error text is kept whatever the outcome, so that a failed expectation can print it.
struct Parsed {
    bool ok;
    Options options;
    std::string error;
};

Parsed parse(std::vector<const char*> arguments)
{
    // The parser receives its words as main would, with the program's name at index 0; the tests
    // list only what follows it.
    arguments.insert(arguments.begin(), "tessera-demo");
    Parsed result{false, {}, {}};
    result.ok = result.options.parse(int(arguments.size()), arguments.data(), result.error);
    return result;
}

TEST(OptionsTest, WithoutOptionsTheDemoRunsAsAlways)
{
    Parsed none = parse({});
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(none.options.seconds.has_value());
    EXPECT_TRUE(none.options.screenshot.empty());
    EXPECT_EQ(none.options.width, 600);
    EXPECT_EQ(none.options.height, 500);
    EXPECT_FALSE(none.options.helpOverlay);
    EXPECT_FALSE(none.options.help);
}

TEST(OptionsTest, ValuesFollowAsTheNextWordOrAfterAnEqualsSign)
{
    Parsed spaced = parse({"--seconds", "2.5", "--screenshot", "a b.png", "--size", "800x600", "--help-overlay"});
    ASSERT_TRUE(spaced.ok) << spaced.error;
    EXPECT_EQ(spaced.options.seconds, 2.5);
    EXPECT_EQ(spaced.options.screenshot, "a b.png");
    EXPECT_EQ(spaced.options.width, 800);
    EXPECT_EQ(spaced.options.height, 600);
    EXPECT_TRUE(spaced.options.helpOverlay);

    // 256 and 4096 lie just inside the limits: the bad values below have 255 as a width and 4097
    // as a height, and both are refused.
    Parsed joined = parse({"--seconds=3", "--size=256x4096", "--screenshot=x.png"});
    ASSERT_TRUE(joined.ok) << joined.error;
    EXPECT_EQ(joined.options.seconds, 3.0);
    EXPECT_EQ(joined.options.width, 256);
    EXPECT_EQ(joined.options.height, 4096);
    EXPECT_EQ(joined.options.screenshot, "x.png");
}

TEST(OptionsTest, BadValuesAreNamedInTheMessage)
{
    // Each entry pairs the words with a text the message has to contain: the offending value, or
    // the option's name where the value is missing, empty or not wanted. 1e400 is too large for a
    // double, and 600X500 shows that only a small x separates the sizes.
    const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
        {{"--what"}, "--what"},
        {{"-h"}, "-h"},
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "0"}, "0"},
        {{"--seconds", "1e400"}, "1e400"},
        {{"--seconds", "nan"}, "nan"},
        {{"--seconds", "99999999"}, "99999999"},
        {{"--size", "255x600"}, "255x600"},
        {{"--size", "600x4097"}, "600x4097"},
        {{"--size", "x600"}, "x600"},
        {{"--size", "600X500"}, "600X500"},
        {{"--size", "+600x500"}, "+600x500"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--help=1"}, "--help"},
    };
    for (const auto& [arguments, named] : cases) {
        Parsed bad = parse(arguments);
        EXPECT_FALSE(bad.ok) << arguments.front();
        // Only the presence of the text is checked, so the wording around it can change freely.
        EXPECT_NE(bad.error.find(named), std::string::npos) << bad.error;
    }
}

TEST(OptionsTest, UsageListsEveryOption)
{
    for (const char* option : {"--seconds N", "--screenshot FILE", "--size WxH", "--help-overlay", "--help"})
        EXPECT_NE(Options::usageText().find(option), std::string::npos) << option;
}

} // namespace
} // namespace tessera::demo::test
