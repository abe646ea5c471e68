// The real demonstration under X: its window, its picture, its input, its ending.
#include "DemoDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int width = 600;
constexpr int height = 500;

struct RunningDemo {
    e2e::Display display;
    e2e::DemoProcess process{e2e::demoPath(), e2e::runFolder()};
    e2e::WindowId window = 0;

    RunningDemo()
    {
        auto found = display.waitForWindow("Tessera", 20s);
        if (found)
            window = *found;
    }

    // Closes the window as a window manager would and answers the exit code.
    std::optional<int> close(std::chrono::milliseconds timeout = 2s)
    {
        display.sendDeleteWindow(window);
        return process.waitForExit(timeout);
    }
};

// Pixels whose colour moved by more than a little between two shots of the same size.
std::vector<bool> changedPixels(const e2e::Screenshot& a, const e2e::Screenshot& b)
{
    std::vector<bool> changed(std::size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            changed[std::size_t(y) * a.width + x] = d > 24;
        }
    return changed;
}

double fraction(const std::vector<bool>& mask, const std::vector<bool>* among = nullptr)
{
    std::size_t hits = 0, total = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (!among || (*among)[i]) {
            ++total;
            hits += mask[i];
        }
    return total ? double(hits) / double(total) : 0.0;
}

} // namespace

TEST(DemoTest, OpensShowsTheFilmOverTheSkyAndClosesWithExitCode1)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    EXPECT_EQ(demo.display.size(demo.window), std::make_pair(width, height));
    EXPECT_EQ(demo.display.childSize(demo.window), std::make_pair(width, height));
    EXPECT_GE(demo.process.threadCount(), 3); // main, window looper, ticker

    std::this_thread::sleep_for(2s);
    e2e::Screenshot first = demo.display.capture(demo.window);
    ASSERT_EQ(first.width, width);
    EXPECT_GT(first.standardDeviation(), 8.0) << "the frame is uniform";
    std::this_thread::sleep_for(6s);
    e2e::Screenshot later = demo.display.capture(demo.window);
    // The loop morphs every 5 seconds: where the film moved the picture changed, where only the sky is
    // seen it stayed as it was.
    std::vector<bool> moved = changedPixels(first, later);
    EXPECT_GT(fraction(moved), 0.02) << "the film did not move";
    std::vector<bool> still(moved.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        still[i] = !moved[i];
    EXPECT_GT(fraction(still), 0.05) << "no part of the sky stayed still";

    demo.display.drag(demo.window, 1, 300, 250, 180, 330);
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot turned = demo.display.capture(demo.window);
    EXPECT_GT(fraction(changedPixels(later, turned), &still), 0.3) << "a left drag turns the sky too";

    EXPECT_EQ(demo.close(), std::optional<int>(1));
    EXPECT_FALSE(demo.display.exists(demo.window));
}

TEST(DemoTest, TheViewFollowsAResize)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    RunningDemo demo;
    ASSERT_NE(demo.window, 0u) << demo.process.output();
    demo.display.resize(demo.window, 800, 600);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (demo.display.childSize(demo.window) != std::make_pair(800, 600) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(demo.display.childSize(demo.window), std::make_pair(800, 600));
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot shot = demo.display.capture(demo.window);
    EXPECT_EQ(shot.width, 800);
    // The far corner is painted too, not left black from before the resize.
    EXPECT_GT(shot.difference(e2e::Screenshot{shot.width, shot.height, std::vector<std::uint8_t>(shot.rgb.size(), 0)},
                              700, 500, 800, 600),
              5.0);
    EXPECT_EQ(demo.close(), std::optional<int>(1));
}
