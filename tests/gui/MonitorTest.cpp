/*
 * Checks the monitor list and full screen on a chosen monitor against the geometry the display
 * reports. The list is read and the mode switched on the window's looper thread through run, and
 * the window's geometry is then polled, since a change may reach the display later than the call
 * returns. One test takes the screen as it is. The other splits it in two with xrandr, and
 * TearDown undoes that split for whatever runs next on the same display.
 */
#include "RecordingWindows.h"

#include <cstdlib>

namespace tessera::gui::test {
namespace {

// Members are destroyed in reverse, so the watchdog goes last and still covers the end of the
// others. A test's window is a local of its body and is gone before the recorder it refers to.
class MonitorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Also reached after a failed ASSERT, which only leaves the test body.
        if (split) {
            std::system("xrandr --delmonitor tessera-left >/dev/null 2>&1");
            std::system("xrandr --delmonitor tessera-right >/dev/null 2>&1");
        }
    }

    // Splits an X screen into two monitors side by side, as `xrandr --setmonitor` sets up virtual ones;
    // false where that cannot be done (Windows, headless windows, no xrandr).
    bool splitScreen(int width, int height)
    {
#ifdef _WIN32
        return false;
#else
        if (const char* platform = std::getenv("TESSERA_PLATFORM"); platform && std::string(platform) == "headless")
            return false;
        // Integer division leaves an odd pixel to the right half: a width of 1281 gives 640 and
        // 641, the right one starting at 640, so the two meet without gap or overlap.
        int half = width / 2;
        // The geometry is width/millimetres x height/millimetres + x + y, so a screen of 1280 x
        // 1024 gives 640/100x1024/100+0+0 here.
        std::string left = "xrandr --setmonitor tessera-left " + std::to_string(half) + "/100x" +
                           std::to_string(height) + "/100+0+0 screen >/dev/null 2>&1";
        std::string right = "xrandr --setmonitor tessera-right " + std::to_string(width - half) + "/100x" +
                            std::to_string(height) + "/100+" + std::to_string(half) + "+0 none >/dev/null 2>&1";
        // Only a zero status counts as success. Without xrandr the shell itself returns non-zero,
        // which makes the test skip.
        split = std::system(left.c_str()) == 0 && std::system(right.c_str()) == 0;
        return split;
#endif
    }

    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
    bool split = false;
};

// Exact comparison is sound for these floats, as they hold whole pixel counts.
bool sameRectangle(const Rectangle& a, const Rectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Full screen on a monitor covers exactly it; back, the window has its frame again.
void expectFullScreenOn(RecordingWindow& window, InputDriver& input, int index, const Monitor& monitor)
{
    // Taken before the switch, as the frame the window must return to.
    InputDriver::Geometry before = input.geometry(window.getHandle());
    bool shown = false;
    // The answer of run tells that the call finished, shown what setFullScreen answered. A failing
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(window.run([&] { shown = window.setFullScreen(true, index); }));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(window.isFullScreen());
    // Kept outside the lambda so that the failure message can print the last geometry polled.
    InputDriver::Geometry now{};
    EXPECT_TRUE(waitUntil([&] {
        now = input.geometry(window.getHandle());
        return now.x == int(monitor.frame.x) && now.y == int(monitor.frame.y) &&
               now.width == int(monitor.frame.width) && now.height == int(monitor.frame.height);
    })) << "monitor "
        << index << ": the client area is " << now.width << " x " << now.height << " at (" << now.x << ", " << now.y
        << ")";
    // No monitor has this index, so a call that did not run cannot pass for a match.
    int on = -1;
    window.run([&] { on = window.getMonitor(); });
    EXPECT_EQ(on, index);

    ASSERT_TRUE(window.run([&] { shown = window.setFullScreen(false); }));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(waitUntil([&] {
        InputDriver::Geometry now = input.geometry(window.getHandle());
        return now.x == before.x && now.y == before.y && now.width == before.width && now.height == before.height;
    })) << "back from monitor "
        << index;
}

TEST_F(MonitorTest, TheListHasThePrimaryMonitorFirstAndFullScreenCoversIt)
{
    auto window = make<RecordingWindow>(recorder);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    std::vector<Monitor> monitors;
    window->run([&] { monitors = getMonitors(); });
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors.front().primary);
    for (const Monitor& monitor : monitors) {
        EXPECT_GT(monitor.frame.width, 0.0f);
        EXPECT_GT(monitor.frame.height, 0.0f);
        // The work area lies within the monitor.
        EXPECT_GE(monitor.workArea.x, monitor.frame.x);
        EXPECT_GE(monitor.workArea.y, monitor.frame.y);
        EXPECT_LE(monitor.workArea.x + monitor.workArea.width, monitor.frame.x + monitor.frame.width);
        EXPECT_LE(monitor.workArea.y + monitor.workArea.height, monitor.frame.y + monitor.frame.height);
    }
    expectFullScreenOn(*window, input, 0, monitors.front());

    bool refused = true;
    // Valid indices end at size() - 1, so this is the first one past the list.
    window->run([&] { refused = !window->setFullScreen(true, int(monitors.size())); });
    EXPECT_TRUE(refused) << "no such monitor";
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->setFullScreen(true)) << "a closed window";
}

TEST_F(MonitorTest, AScreenSplitInTwoListsBothAndFullScreenCoversTheChosenOne)
{
    auto window = make<RecordingWindow>(recorder);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(input.waitViewable(window->getHandle()));
    std::vector<Monitor> whole;
    window->run([&] { whole = getMonitors(); });
    // The split is computed from this one monitor's size as the size of the whole screen.
    ASSERT_EQ(whole.size(), 1u);
    int width = int(whole.front().frame.width);
    int height = int(whole.front().frame.height);
    if (!splitScreen(width, height))
        GTEST_SKIP() << "no way to split the screen into monitors here";

    std::vector<Monitor> monitors;
    window->run([&] { monitors = getMonitors(); });
    ASSERT_EQ(monitors.size(), 2u);
    // Neither is primary: the first listed stands for it.
    EXPECT_EQ(monitors[0].name, "tessera-left");
    EXPECT_EQ(monitors[1].name, "tessera-right");
    // The same arithmetic as in splitScreen, with the odd pixel on the right.
    EXPECT_TRUE(sameRectangle(monitors[0].frame, Rectangle{0, 0, float(width / 2), float(height)}));
    EXPECT_TRUE(
        sameRectangle(monitors[1].frame, Rectangle{float(width / 2), 0, float(width - width / 2), float(height)}));
    EXPECT_TRUE(sameRectangle(monitors[1].workArea, monitors[1].frame)) << "no panels without a desktop";
    expectFullScreenOn(*window, input, 1, monitors[1]);
    expectFullScreenOn(*window, input, 0, monitors[0]);
    EXPECT_TRUE(window->close());
}

} // namespace
} // namespace tessera::gui::test
