#include "DemoDriver.h"

#include "support/TempFolder.h"
#include "support/Watchdog.h"
#include "support/wayland/Weston.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The demo as a Wayland session starts it: the compositor named by WAYLAND_DISPLAY and no X server.
class WaylandDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = tessera::test::Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        weston = std::make_unique<tessera::test::Weston>();
        ASSERT_TRUE(weston->started()) << weston->failure();
        const char* display = std::getenv("DISPLAY");
        xDisplay = display ? display : "";
    }

    void TearDown() override { useX(); }

    void useWayland()
    {
        weston->exportToEnvironment();
        unsetenv("DISPLAY");
        unsetenv("TESSERA_PLATFORM");
    }

    void useX()
    {
        unsetenv("WAYLAND_DISPLAY");
        if (!xDisplay.empty())
            setenv("DISPLAY", xDisplay.c_str(), 1);
    }

    tessera::test::Watchdog watchdog{std::chrono::seconds(240)};
    std::unique_ptr<tessera::test::Weston> weston;
    std::string xDisplay;
};

// The same frames drawn on the compositor and on the X server are the same picture.
TEST_F(WaylandDemoTest, TheFramesOnWaylandAreTheFramesOnX11)
{
    const tessera::test::TempFolder folder("tessera-wayland-demo");
    const std::string onWayland = folder.path("wayland.png");
    const std::string onX = folder.path("x11.png");
    useWayland();
    e2e::DemoProcess wayland(e2e::demoPath(), e2e::runFolder(), {}, false,
                             {"--frames", "150", "--screenshot", onWayland});
    ASSERT_EQ(wayland.waitForExit(90s), std::optional<int>(1)) << wayland.output() << wayland.errors();
    EXPECT_EQ(wayland.output(), "");
    useX();
    if (xDisplay.empty())
        GTEST_SKIP() << "no X display to draw the same frames on";
    e2e::DemoProcess x(e2e::demoPath(), e2e::runFolder(), {}, false, {"--frames", "150", "--screenshot", onX});
    ASSERT_EQ(x.waitForExit(90s), std::optional<int>(1)) << x.output() << x.errors();
    std::string drawnOnWayland = contents(onWayland);
    ASSERT_FALSE(drawnOnWayland.empty()) << "no screenshot at " << onWayland;
    EXPECT_TRUE(drawnOnWayland == contents(onX)) << "the two screenshots differ";
}

// Timed, the demo ends with 1 as after a close; with its compositor gone, with the lost display's code and a
// line naming the socket.
TEST_F(WaylandDemoTest, TheDemoEndsOnTimeAndOnALostCompositor)
{
    useWayland();
    {
        e2e::DemoProcess timed(e2e::demoPath(), e2e::runFolder(), {}, false, {"--seconds", "2"});
        ASSERT_EQ(timed.waitForExit(60s), std::optional<int>(1)) << timed.output() << timed.errors();
    }
    e2e::DemoProcess running(e2e::demoPath(), e2e::runFolder(), {}, false, {"--seconds", "60"});
    // Let it open its window and draw for a while.
    EXPECT_EQ(running.waitForExit(3s), std::nullopt);
    weston->kill();
    ASSERT_EQ(running.waitForExit(30s), std::optional<int>(255)) << running.output() << running.errors();
    EXPECT_EQ(running.output(), "Lost the connection to the Wayland display \"" + weston->socket() + "\".\n");
}

} // namespace
