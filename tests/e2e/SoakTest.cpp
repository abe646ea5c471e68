// The demonstration left running with random drags: its memory stays flat and it still closes cleanly.
#include "DemoDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

using namespace std::chrono_literals;

TEST(SoakTest, MemoryStaysFlatUnderRandomDrags)
{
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
    while (elapsed() < std::chrono::seconds(seconds)) {
        display.drag(*window, button(random), x(random), y(random), x(random), y(random));
        std::this_thread::sleep_for(200ms);
        long rss = process.residentKilobytes();
        if (settled == 0 && elapsed() > std::chrono::seconds(std::min(30, seconds / 4)))
            settled = rss;
        peak = std::max(peak, rss);
    }
    long final = process.residentKilobytes();
    std::printf("resident memory: settled %ld KiB, peak %ld KiB, final %ld KiB after %d s\n", settled, peak, final,
                seconds);
    EXPECT_LT(final - settled, 8 * 1024) << "memory grew by more than 8 MiB";
    display.sendDeleteWindow(*window);
    EXPECT_EQ(process.waitForExit(2s), std::optional<int>(1));
}
