// The demonstration left running with random drags: its memory stays flat, it keeps painting to the end and
// it still closes cleanly.
#include "DemoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Whether the demo is still painting on its own: two shots a second apart, without input in between,
// differ only when frames came (the wire loop morphs all the time).
bool framesKeepComing(const e2e::Display& display, e2e::WindowId window, double& difference)
{
    e2e::Screenshot before = display.capture(window);
    std::this_thread::sleep_for(1s);
    e2e::Screenshot after = display.capture(window);
    if (before.width == 0 || after.width != before.width || after.height != before.height)
        return false;
    difference = after.difference(before, 0, 0, after.width, after.height);
    return difference > 0.0;
}

} // namespace

TEST(SoakTest, MemoryStaysFlatAndFramesKeepComingUnderRandomDrags)
{
    if (e2e::windowsAreHeadless())
        GTEST_SKIP() << e2e::NEEDS_X;
    const char* setting = std::getenv("TESSERA_SOAK_SECONDS");
    const int seconds = setting ? std::atoi(setting) : 300;
    e2e::Display display;
    e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder());
    auto window = display.waitForWindow("Tessera", 20s);
    ASSERT_TRUE(window.has_value()) << process.output();

    std::mt19937 random(1);
    std::uniform_int_distribution<int> x(20, 580), y(20, 480), button(1, 3);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    long settled = 0, peak = 0;
    int checks = 0, still = 0;
    double smallest = 1e9;
    auto nextCheck = std::chrono::seconds(10);
    auto check = [&] {
        double difference = 0.0;
        ++checks;
        if (!framesKeepComing(display, *window, difference)) {
            ++still;
            ADD_FAILURE() << "no frame came for a second, "
                          << std::chrono::duration_cast<std::chrono::seconds>(elapsed()).count() << " s into the run";
        }
        smallest = std::min(smallest, difference);
    };
    while (elapsed() < std::chrono::seconds(seconds)) {
        display.drag(*window, button(random), x(random), y(random), x(random), y(random));
        std::this_thread::sleep_for(200ms);
        long rss = process.residentKilobytes();
        if (settled == 0 && elapsed() > std::chrono::seconds(std::min(30, seconds / 4)))
            settled = rss;
        peak = std::max(peak, rss);
        if (elapsed() >= nextCheck) {
            check();
            nextCheck += std::chrono::seconds(10);
        }
    }
    // And at the very end, after the last drag.
    check();
    long final = process.residentKilobytes();
    std::printf("resident memory: settled %ld KiB, peak %ld KiB, final %ld KiB after %d s\n", settled, peak, final,
                seconds);
    std::printf("frames: %d checks of a second without input, %d without a new frame, smallest change %.3f\n", checks,
                still, smallest);
    EXPECT_LT(final - settled, 8 * 1024) << "memory grew by more than 8 MiB";
    display.sendDeleteWindow(*window);
    EXPECT_EQ(process.waitForExit(2s), std::optional<int>(1));
}
