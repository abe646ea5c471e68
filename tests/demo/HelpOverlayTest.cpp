// The overlay's frame rate: the frames of the last second, counted over storage that wraps and grows.
#include "HelpOverlay.h"

#include <gtest/gtest.h>

#include <platform/Utf8.h>

#include <chrono>

namespace tessera::demo::test {
namespace {

using std::chrono::milliseconds;

struct Pace {
    int frames;       // frames counted, one every `period`
    int period;       // milliseconds between them
    int expectedRate; // frames within the second before the last one
};

TEST(HelpOverlayFrameRate, CountsTheFramesOfTheLastSecond)
{
    // Past the first growth (64), over a second's worth several times (wrapping), slow and fast.
    const Pace paces[] = {{1, 20, 1}, {50, 20, 50}, {500, 20, 50}, {1000, 5, 200}, {30, 100, 10}, {3, 1500, 1}};
    for (const Pace& pace : paces) {
        HelpOverlay overlay{String()};
        const HelpOverlay::Clock::time_point start{};
        for (int i = 0; i < pace.frames; ++i)
            overlay.countFrame(start + milliseconds(i * pace.period));
        EXPECT_EQ(overlay.getFrameRate(), pace.expectedRate) << pace.frames << " frames every " << pace.period << " ms";
    }
}

TEST(HelpOverlayFrameRate, SlowsDownAndSpeedsUpAgain)
{
    HelpOverlay overlay{String()};
    HelpOverlay::Clock::time_point when{};
    for (int i = 0; i < 300; ++i)
        overlay.countFrame(when += milliseconds(4));
    EXPECT_EQ(overlay.getFrameRate(), 250);
    // A pause of two seconds leaves only the frame after it.
    overlay.countFrame(when += milliseconds(2000));
    EXPECT_EQ(overlay.getFrameRate(), 1);
    for (int i = 0; i < 99; ++i)
        overlay.countFrame(when += milliseconds(10));
    EXPECT_EQ(overlay.getFrameRate(), 100);
}

// The canvas draws UTF-8: every line of the help is UTF-8 throughout, so none shows a replacement glyph.
TEST(HelpOverlayText, EveryLineIsUtf8)
{
    HelpOverlay overlay{String()};
    std::vector<std::string> lines = overlay.statusLines(HelpOverlay::Status{});
    for (const auto& [key, what] : HelpOverlay::keyLines()) {
        lines.push_back(key);
        lines.push_back(what);
    }
    for (const std::string& line : lines)
        EXPECT_TRUE(platform::isUtf8(line)) << line;
    EXPECT_NE(lines[1].find("50 \u00D7 50"), std::string::npos) << lines[1];
}

} // namespace
} // namespace tessera::demo::test
