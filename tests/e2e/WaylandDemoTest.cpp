#include "DemoDriver.h"

#include "support/TempFolder.h"
#include "support/Watchdog.h"
#include "support/wayland/Weston.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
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

// The demo on weston's X11 back end, whose output window XTest drives and XGetImage reads: the window the
// compositor shows, its decorations' debug line, and points of its client area on the X screen.
class WaylandDesktopDemoTest : public ::testing::Test {
protected:
    static constexpr int outputWidth = 900;
    static constexpr int outputHeight = 700;

    void SetUp() override
    {
        if (std::string why = tessera::test::Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display for the compositor's X11 back end";
        weston =
            std::make_unique<tessera::test::Weston>(tessera::test::Weston::Backend::x11, 1, outputWidth, outputHeight);
        ASSERT_TRUE(weston->started()) << weston->failure();
        weston->exportToEnvironment();
        x = std::make_unique<e2e::Display>();
        // It lies at the X screen's origin.
        std::optional<e2e::WindowId> found;
        ASSERT_TRUE(tessera::test::waitUntil([&] { return (found = x->windowAt(10, 10)).has_value(); }, 10s))
            << "weston's output window";
        output = *found;
        demo = std::make_unique<e2e::DemoProcess>(e2e::demoPath(), e2e::runFolder(), std::vector<std::string>{}, false,
                                                  std::vector<std::string>{"--seconds", "60"});
        ASSERT_TRUE(tessera::test::waitUntil([&] { return weston->findWindow("Tessera", client); }, 30s))
            << demo->errors();
        // Shown, the scene is built: the decoration's line came before.
        ASSERT_TRUE(tessera::test::waitUntil(
            [&] {
                said += demo->errors();
                std::size_t at = said.find("Decoration of \"Tessera\": ");
                return at != std::string::npos &&
                       std::sscanf(said.c_str() + at,
                                   "Decoration of \"Tessera\": title bar %*d,%*d %*dx%*d, close button %d,%d %dx%d, "
                                   "client area %d,%d",
                                   &closeButton[0], &closeButton[1], &closeButton[2], &closeButton[3], &clientAt[0],
                                   &clientAt[1]) == 6;
            },
            10s))
            << said;
        // The pointer comes into the compositor's window from outside it.
        x->button(output, 0, false, outputWidth + 50, outputHeight + 50);
        std::this_thread::sleep_for(100ms);
    }

    void TearDown() override { unsetenv("WAYLAND_DISPLAY"); }

    e2e::Screenshot shot() const
    {
        e2e::Screenshot whole = x->capture(output);
        e2e::Screenshot part;
        part.width = client.right - client.left;
        part.height = client.bottom - client.top;
        for (int y = client.top; y < client.bottom; ++y)
            for (int at = client.left; at < client.right; ++at)
                part.rgb.insert(part.rgb.end(), whole.at(at, y), whole.at(at, y) + 3);
        return part;
    }

    tessera::test::Watchdog watchdog{std::chrono::seconds(240)};
    e2e::EnvironmentSetting platform{"TESSERA_PLATFORM", "wayland"};
    e2e::EnvironmentSetting decoration{"TESSERA_DEBUG_DECORATION", "1"};
    std::unique_ptr<tessera::test::Weston> weston;
    std::unique_ptr<e2e::Display> x;
    e2e::WindowId output = 0;
    std::unique_ptr<e2e::DemoProcess> demo;
    tessera::test::Weston::Extent client;
    std::string said;
    int closeButton[4] = {};
    int clientAt[2] = {};
};

// The window is the demo's size; a left drag turns the film and the sky, and Esc ends the demo with 1.
TEST_F(WaylandDesktopDemoTest, ADragTurnsTheFilmAndEscQuits)
{
    EXPECT_EQ(client.right - client.left, 600);
    EXPECT_EQ(client.bottom - client.top, 500);
    std::this_thread::sleep_for(1s);
    e2e::Screenshot before = shot();
    EXPECT_GT(before.standardDeviation(), 8.0) << "the frame is uniform";
    x->drag(output, 1, client.left + 300, client.top + 250, client.left + 180, client.top + 330);
    std::this_thread::sleep_for(500ms);
    e2e::Screenshot turned = shot();
    EXPECT_GT(before.difference(turned, 0, 0, turned.width, turned.height), 8.0) << "the drag turned nothing";
    // The X focus goes to weston's window first: the compositor passes its keyboard on once it has it, which
    // on a busy machine can take longer than a key press, so Esc is pressed again until the demo has ended.
    x->key(output, "Shift_L");
    // A click on the window makes weston give it the keyboard, should the seat's focus be elsewhere.
    x->button(output, 1, true, client.left + 300, client.top + 250);
    x->button(output, 1, false, client.left + 300, client.top + 250);
    std::optional<int> code;
    for (int tries = 0; tries < 10 && !code; ++tries) {
        x->key(output, "Escape");
        code = demo->waitForExit(1s);
    }
    EXPECT_EQ(code, std::optional<int>(1)) << demo->errors();
}

// A click on the close button of the title bar the window draws ends the demo with 1, as a close does.
TEST_F(WaylandDesktopDemoTest, TheCloseButtonQuits)
{
    const int left = client.left - clientAt[0];
    const int top = client.top - clientAt[1];
    const int atX = left + closeButton[0] + closeButton[2] / 2;
    const int atY = top + closeButton[1] + closeButton[3] / 2;
    x->button(output, 0, false, atX, atY);
    std::this_thread::sleep_for(100ms);
    x->button(output, 1, true, atX, atY);
    x->button(output, 1, false, atX, atY);
    EXPECT_EQ(demo->waitForExit(10s), std::optional<int>(1)) << demo->errors();
}

// The compositor killed at any moment of the demo's life (starting, drawing) ends it with the lost display's
// code and a line naming the socket: no crash, no hang.
TEST(WaylandKillTest, ACompositorKilledAtAnyMomentEndsTheDemoWith255)
{
    if (std::string why = tessera::test::Weston::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    tessera::test::Watchdog watchdog{std::chrono::seconds(240)};
    e2e::EnvironmentSetting platform{"TESSERA_PLATFORM", "wayland"};
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> moment(0, 1000);
    for (int kill = 0; kill < 20; ++kill) {
        tessera::test::Weston weston;
        ASSERT_TRUE(weston.started()) << weston.failure();
        weston.exportToEnvironment();
        const int after = moment(random);
        SCOPED_TRACE("killed " + std::to_string(after) + " ms after the start");
        e2e::DemoProcess demo(e2e::demoPath(), e2e::runFolder(), {}, false, {"--seconds", "60"});
        std::this_thread::sleep_for(std::chrono::milliseconds(after));
        weston.kill();
        std::optional<int> code = demo.waitForExit(20s);
        ASSERT_EQ(code, std::optional<int>(255)) << demo.output() << demo.errors();
        const std::string said = demo.output();
        EXPECT_TRUE(said.find("\"" + weston.socket() + "\"") != std::string::npos) << said;
    }
    unsetenv("WAYLAND_DISPLAY");
}

} // namespace
