// Windows at a scale other than 1: their sizes in units, their system windows and framebuffers in pixels,
// the scale-changed and monitors-changed messages. On X11 every case runs on an X server of its own, so
// that the resource database and the monitors it changes reach no other test.
#include "RecordingWindows.h"

#include <tessera/gui/Monitor.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include "support/x11/OwnXServer.h"
#endif
#ifdef TESSERA_SCALE_WAYLAND
#include "support/wayland/Weston.h"

#include <platform/Display.h>
#endif

namespace tessera::gui::test {
namespace {

bool onPlatform(const char* name)
{
    const char* platform = std::getenv("TESSERA_PLATFORM");
    return platform && std::string(platform) == name;
}

bool headless()
{
    return onPlatform("headless");
}

// On a weston of the test's own (the entry that sets TESSERA_PLATFORM=wayland).
bool wayland()
{
    return onPlatform("wayland");
}

#ifndef _WIN32
using tessera::test::OwnXServer;

// The resource database's Xft.dpi, as a desktop's settings daemon sets it; 0 takes it out.
bool setResourceDpi(int dpi)
{
    std::string command = dpi ? "echo 'Xft.dpi: " + std::to_string(dpi) + "' | xrdb -merge" : "xrdb -remove";
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

// Records the scale and monitor messages as well.
class ScaleWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;

    bool scaleChanged(float scale, const Rectangle& suggested) override
    {
        recorder.add({"scaleChanged", suggested.x, suggested.y, suggested.width, suggested.height,
                      std::uint32_t(scale * 100.0f)});
        return RecordingWindow::scaleChanged(scale, suggested);
    }
    bool monitorsChanged() override
    {
        recorder.add({"monitorsChanged"});
        return RecordingWindow::monitorsChanged();
    }
};

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (headless())
            return;
        // The Wayland case starts its compositor itself: the process keeps its first one.
        if (wayland())
            return;
#ifndef _WIN32
        server = std::make_unique<OwnXServer>("2048x1536x24");
        ASSERT_TRUE(server->started()) << "Xvfb did not start";
#endif
        input = std::make_unique<InputDriver>();
    }
    void TearDown() override
    {
        input.reset();
    }

    // A window of 600 x 500 units (or another size) with an OpenGL view that fills it, opened.
    Pointer<ScaleWindow> openWindow(bool scaled = true, Size size = Size{600, 500})
    {
        auto window = make<ScaleWindow>(recorder);
        window->setSize(size);
        view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, size.width, size.height});
        view->setResizeFlags(FOLLOW_LEFT | FOLLOW_RIGHT | FOLLOW_TOP | FOLLOW_BOTTOM);
        EXPECT_TRUE(window->setScaled(scaled));
        window->addView(view.get());
        EXPECT_TRUE(window->open());
        if (input) {
            EXPECT_TRUE(input->waitViewable(window->getHandle()));
        }
        return window;
    }

    // The window's client size in pixels as the display has it.
    std::pair<int, int> pixels(ScaleWindow& window)
    {
        if (!input) {
            Size size = window.getPixelSize();
            return {int(size.width), int(size.height)};
        }
        InputDriver::Geometry geometry = input->geometry(window.getHandle());
        return {geometry.width, geometry.height};
    }

    Watchdog watchdog{120s};
    Recorder recorder;
#ifndef _WIN32
    std::unique_ptr<OwnXServer> server;
#endif
    std::unique_ptr<InputDriver> input;
    Pointer<RecordingOpenGL> view;
};

// What a window is in pixels, and what its view's framebuffer is.
void expectPixels(ScaleWindow& window, RecordingOpenGL& view, float scale, std::pair<int, int> shown, int width,
                  int height)
{
    EXPECT_EQ(window.getScale(), scale);
    EXPECT_EQ(shown, std::make_pair(width, height)) << "the system window";
    Size framebuffer{};
    Rectangle frame{};
    window.run([&] {
        framebuffer = view.getFramebufferSize();
        frame = view.getFrame();
    });
    EXPECT_EQ(framebuffer.width, float(width));
    EXPECT_EQ(framebuffer.height, float(height));
    // The view keeps its frame in the window's units.
    EXPECT_EQ(frame.width * window.getPixelsPerUnit(), float(width));
    EXPECT_EQ(frame.height * window.getPixelsPerUnit(), float(height));
}

#ifndef _WIN32
TEST_F(ScaleTest, AtXftDpi192AWindowOf600x500UnitsIs1200x1000PixelsAndSoIsItsFramebuffer)
{
    if (headless() || wayland())
        GTEST_SKIP() << "the resource database is the X server's";
    struct Case {
        int dpi;
        bool scaled;
        float scale;
        int width;
        int height;
    };
    const Case cases[] = {
        {192, true, 2.0f, 1200, 1000},
        {192, false, 2.0f, 600, 500}, // a program that wants pixels
        {144, true, 1.5f, 900, 750},
        {0, true, 1.0f, 600, 500}, // the server's physical size: 96 dots per inch
    };
    for (const Case& each : cases) {
        SCOPED_TRACE("Xft.dpi " + std::to_string(each.dpi) + (each.scaled ? ", scaled" : ", in pixels"));
        ASSERT_TRUE(setResourceDpi(each.dpi));
        recorder.clear();
        auto window = openWindow(each.scaled);
        expectPixels(*window, *view, each.scale, pixels(*window), each.width, each.height);
        EXPECT_EQ(window->getFrame().width, each.scaled ? 600.0f : float(each.width));
        EXPECT_EQ(window->getFrame().height, each.scaled ? 500.0f : float(each.height));
        // GL draws on all of it.
        view->invalidate();
        EXPECT_TRUE(recorder.waitFor([&](const Event& event) {
            return event.name == "render" && event.width == float(each.width) && event.height == float(each.height);
        })) << "no frame with a viewport of "
            << each.width << " x " << each.height;
        std::vector<Monitor> monitors;
        window->run([&] { monitors = getMonitors(); });
        ASSERT_FALSE(monitors.empty());
        EXPECT_EQ(monitors.front().scale, each.scale);
        EXPECT_GE(monitors.front().refreshRate, 0.0f);
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(recorder.count("scaleChanged") > 0) << "the window was made at its scale";
    }
    EXPECT_TRUE(setResourceDpi(0));
}

// The scale changes under an open window: it takes the rectangle suggested for the new scale, keeps its
// size in units, and after twenty changes back and forth is the size it was.
TEST_F(ScaleTest, ADpiChangeResizesTheWindowByTheSuggestedRectangleAndTwentyChangesLeaveItsSize)
{
    if (headless() || wayland())
        GTEST_SKIP() << "the resource database is the X server's";
    ASSERT_TRUE(setResourceDpi(0));
    auto window = openWindow();
    ASSERT_EQ(pixels(*window), std::make_pair(600, 500));
    for (int change = 1; change <= 20; ++change) {
        SCOPED_TRACE("change " + std::to_string(change));
        const bool twice = change % 2 == 1;
        const int width = twice ? 1200 : 600;
        const int height = twice ? 1000 : 500;
        recorder.clear();
        ASSERT_TRUE(setResourceDpi(twice ? 192 : 96));
        ASSERT_TRUE(recorder.waitFor([](const Event& event) { return event.name == "scaleChanged"; }));
        Event told = recorder.named("scaleChanged").front();
        EXPECT_EQ(told.word, twice ? 200u : 100u);
        EXPECT_EQ(told.width, float(width));
        EXPECT_EQ(told.height, float(height));
        EXPECT_TRUE(recorder.count("monitorsChanged") > 0) << "the monitors' scale changed with it";
        EXPECT_TRUE(waitUntil([&] { return pixels(*window) == std::make_pair(width, height); }))
            << pixels(*window).first << " x " << pixels(*window).second;
        EXPECT_TRUE(waitUntil([&] {
            Size framebuffer{};
            window->run([&] { framebuffer = view->getFramebufferSize(); });
            return framebuffer.width == float(width) && framebuffer.height == float(height);
        }));
        EXPECT_EQ(window->getFrame().width, 600.0f);
        EXPECT_EQ(window->getFrame().height, 500.0f);
    }
    EXPECT_EQ(pixels(*window), std::make_pair(600, 500));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(setResourceDpi(0));
}

// A monitor set up by hand reaches the windows as a monitors-changed message, and the list has it, with
// the scale its physical size gives (512 pixels over 68 mm: 191 dots per inch, a scale of 2).
TEST_F(ScaleTest, AddingAMonitorTellsTheWindowsAndTheListHasItWithItsScale)
{
    if (headless() || wayland())
        GTEST_SKIP() << "monitors are set up by hand on an X server";
    ASSERT_TRUE(setResourceDpi(0));
    auto window = openWindow();
    std::vector<Monitor> monitors;
    window->run([&] { monitors = getMonitors(); });
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors.front().scale, 1.0f) << "2048 pixels over 542 mm";

    recorder.clear();
    ASSERT_EQ(std::system("xrandr --setmonitor tessera-extra 512/68x384/51+1024+0 none >/dev/null 2>&1"), 0);
    EXPECT_TRUE(recorder.waitFor([](const Event& event) { return event.name == "monitorsChanged"; }));
    window->run([&] { monitors = getMonitors(); });
    ASSERT_EQ(monitors.size(), 2u);
    const Monitor& added = monitors[0].name == "tessera-extra" ? monitors[0] : monitors[1];
    EXPECT_EQ(added.name, "tessera-extra");
    EXPECT_EQ(added.frame.x, 1024.0f);
    EXPECT_EQ(added.frame.y, 0.0f);
    EXPECT_EQ(added.frame.width, 512.0f);
    EXPECT_EQ(added.frame.height, 384.0f);
    EXPECT_EQ(added.scale, 2.0f);

    // The resource database's setting is the desktop's: it holds for every monitor.
    ASSERT_TRUE(setResourceDpi(144));
    EXPECT_TRUE(waitUntil([&] {
        window->run([&] { monitors = getMonitors(); });
        return monitors.size() == 2 && monitors[0].scale == 1.5f && monitors[1].scale == 1.5f;
    }));

    recorder.clear();
    ASSERT_EQ(std::system("xrandr --delmonitor tessera-extra >/dev/null 2>&1"), 0);
    EXPECT_TRUE(recorder.waitFor([](const Event& event) { return event.name == "monitorsChanged"; }));
    window->run([&] { monitors = getMonitors(); });
    EXPECT_EQ(monitors.size(), 1u);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(setResourceDpi(0));
}
#endif

#ifdef _WIN32
// The desktop's dpi is read as a program starts: the cases run in a child process started once LogPixels
// is 192, and the setting is put back afterwards. Window tests run one at a time, so no other test's
// program starts meanwhile.
using platform::RECT;
using platform::UINT;

constexpr const char* CHILD = "TESSERA_SCALE_CHILD";
constexpr const char* DESKTOP_KEY = "\"HKCU\\Control Panel\\Desktop\"";

bool inChild()
{
    return std::getenv(CHILD) != nullptr;
}

std::string runQuiet(const std::string& command)
{
    std::string output;
    if (FILE* pipe = _popen((command + " 2>nul").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        _pclose(pipe);
    }
    return output;
}

TEST_F(ScaleTest, UnderLogPixels192TheWindowIsScaledAndTakesTheSuggestedRectangles)
{
    if (inChild())
        GTEST_SKIP() << "the child runs the cases";
    std::string before = runQuiet(std::string("reg query ") + DESKTOP_KEY + " /v LogPixels");
    bool had = before.find("LogPixels") != std::string::npos;
    std::string previous;
    if (had) {
        std::size_t hex = before.find("0x");
        previous = hex == std::string::npos ? "96" : std::to_string(std::stoul(before.substr(hex), nullptr, 16));
    }
    ASSERT_EQ(
        std::system((std::string("reg add ") + DESKTOP_KEY + " /v LogPixels /t REG_DWORD /d 192 /f >nul").c_str()), 0);
    _putenv_s(CHILD, "1");
    int result = std::system("tessera-test-gui-scale.exe --gtest_filter=ScaleTest.Child*");
    _putenv_s(CHILD, "");
    if (had)
        std::system(
            (std::string("reg add ") + DESKTOP_KEY + " /v LogPixels /t REG_DWORD /d " + previous + " /f >nul").c_str());
    else
        std::system((std::string("reg delete ") + DESKTOP_KEY + " /v LogPixels /f >nul").c_str());
    EXPECT_EQ(result, 0) << "the cases at LogPixels 192 failed (their output is above)";
}

RECT outerRectangle(ScaleWindow& window)
{
    RECT outer{};
    window.run([&] { platform::getWindowRect(window.getHandle(), &outer); });
    return outer;
}

bool sameRectangle(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The system keeps a window within the screen, which under the tests' Wine is 1024 x 768: these windows are
// 400 x 300 units.
constexpr Size WINE_SIZE{400, 300};

TEST_F(ScaleTest, ChildAtLogPixels192AWindowOf400x300UnitsIs800x600Pixels)
{
    if (!inChild())
        GTEST_SKIP() << "runs in the child of the LogPixels case";
    auto window = openWindow(true, WINE_SIZE);
    expectPixels(*window, *view, 2.0f, pixels(*window), 800, 600);
    EXPECT_EQ(window->getFrame().width, 400.0f);
    EXPECT_EQ(window->getFrame().height, 300.0f);
    std::vector<Monitor> monitors;
    window->run([&] { monitors = getMonitors(); });
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors.front().scale, 2.0f);
    EXPECT_GE(monitors.front().refreshRate, 0.0f);
    EXPECT_TRUE(window->close());

    auto inPixels = openWindow(false, WINE_SIZE);
    expectPixels(*inPixels, *view, 2.0f, pixels(*inPixels), 400, 300);
    EXPECT_TRUE(inPixels->close());
}

// WM_DPICHANGED as the system sends it between monitors of 192 and 96 dots per inch: the window takes each
// suggested rectangle as it is, and after twenty changes it is where and as large as it started.
TEST_F(ScaleTest, ChildADpiChangeMovesTheWindowByTheSuggestedRectangleAndTwentyLeaveItsSize)
{
    if (!inChild())
        GTEST_SKIP() << "runs in the child of the LogPixels case";
    auto window = openWindow(true, WINE_SIZE);
    const RECT start = outerRectangle(*window);
    const int width = start.right - start.left;
    const int height = start.bottom - start.top;
    // At 96 the system suggests half the pixels, moved as onto the next monitor.
    const RECT other{start.left + 700, start.top + 40, start.left + 700 + width / 2, start.top + 40 + height / 2};
    for (int change = 1; change <= 20; ++change) {
        SCOPED_TRACE("change " + std::to_string(change));
        const bool toOther = change % 2 == 1;
        RECT suggested = toOther ? other : start;
        const UINT dpi = toOther ? 96 : 192;
        recorder.clear();
        window->run([&] {
            platform::sendMessage(window->getHandle(), platform::WM_DPICHANGED, platform::MAKEWPARAM(dpi, dpi),
                                  reinterpret_cast<platform::LPARAM>(&suggested));
        });
        EXPECT_TRUE(sameRectangle(outerRectangle(*window), toOther ? other : start));
        EXPECT_EQ(window->getScale(), toOther ? 1.0f : 2.0f);
        ASSERT_EQ(recorder.count("scaleChanged"), 1u);
        Event told = recorder.named("scaleChanged").front();
        EXPECT_EQ(told.x, float(suggested.left));
        EXPECT_EQ(told.width, float(suggested.right - suggested.left));
    }
    EXPECT_TRUE(sameRectangle(outerRectangle(*window), start));
    expectPixels(*window, *view, 2.0f, pixels(*window), 800, 600);
    // As the system tells a change of the monitors.
    recorder.clear();
    window->run([&] { platform::sendMessage(window->getHandle(), platform::WM_DISPLAYCHANGE, 32, 0); });
    EXPECT_EQ(recorder.count("monitorsChanged"), 1u);
    EXPECT_EQ(window->getFrame().width, 400.0f);
    EXPECT_EQ(window->getFrame().height, 300.0f);
    EXPECT_TRUE(window->close());
}
#endif

// Headless windows have no monitor to scale them, and Wayland windows do not take the compositor's output
// scale yet: the one screen each reports is at a scale of 1.
TEST_F(ScaleTest, HeadlessAndWaylandWindowsAreAtAScaleOfOne)
{
    if (!headless() && !wayland())
        GTEST_SKIP() << "for the headless and Wayland back ends";
#ifdef TESSERA_SCALE_WAYLAND
    if (wayland()) {
        if (std::string why = tessera::test::Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        // It outlives the test: the back end keeps its connection to the compositor for the process.
        static tessera::test::Weston* weston = new tessera::test::Weston;
        ASSERT_TRUE(weston->started()) << weston->failure();
        weston->exportToEnvironment();
        platform::selectDisplay("wayland");
    }
#else
    if (wayland())
        GTEST_SKIP() << "the build has no Wayland back end";
#endif
    auto window = openWindow();
    expectPixels(*window, *view, 1.0f, pixels(*window), 600, 500);
    std::vector<Monitor> monitors;
    window->run([&] { monitors = getMonitors(); });
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors.front().scale, 1.0f);
    EXPECT_TRUE(window->close());
}

} // namespace
} // namespace tessera::gui::test
