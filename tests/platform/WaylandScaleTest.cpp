#include "support/GlWindow.h"
#include "support/MessageLog.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"
#include "support/wayland/Weston.h"

#include <platform/Display.h>
#include <platform/GlContext.h>
#include <platform/MessageQueue.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

namespace tessera::platform::test {
namespace {

using namespace tessera::test;

MessageLog scaleLog;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    scaleLog.add(Logged{window, message, wParam, lParam, currentThreadId(), {}, 0});
    return defWindowProc(window, message, wParam, lParam);
}

constexpr const char* className = "tessera::test::wayland-scale";
constexpr int outputScale = 2;

// A compositor whose output has twice the pixels a surface unit; one for the process, as the back end is
// chosen once.
Weston* compositor()
{
    static Weston* started = [] {
        auto* weston = new Weston(Weston::Backend::headless, outputScale);
        if (weston->started()) {
            weston->exportToEnvironment();
            selectDisplay("wayland");
        }
        return weston;
    }();
    return started;
}

class WaylandScaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(compositor()->started()) << compositor()->failure();
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.style = CS_OWNDC;
            windowClass.lpfnWndProc = &recordingProcedure;
            windowClass.lpszClassName = className;
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        scaleLog.clear();
    }

    void TearDown() override
    {
        if (window)
            thread.call([this] { return destroyWindow(window); });
    }

    HWND open(const char* title, int width, int height)
    {
        return thread.call([=] {
            return createWindowEx(0, className, title, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0, 0,
                                  width, height, nullptr, nullptr, nullptr, nullptr);
        });
    }

    // The window's extent on the compositor once it is as expected (its buffer scale applies at a commit).
    bool shownAs(const char* title, int width, int height)
    {
        Weston::Extent extent;
        return waitUntil(
            [&] {
                return compositor()->findWindow(title, extent) && extent.right - extent.left == width &&
                       extent.bottom - extent.top == height;
            },
            std::chrono::seconds(10));
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    WindowThread thread;
    HWND window = nullptr;
};

// A window keeps its pixels on a scaled output: its buffer fills the output's pixels one to one, so the
// compositor shows it at half as many of its units; a GL frame fills the whole client area.
TEST_F(WaylandScaleTest, AWindowKeepsItsPixelsAndShowsAtTheOutputsScale)
{
    window = open("scaled", 300, 200);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(scaleLog.waitFor(WM_PAINT));
    EXPECT_TRUE(shownAs("scaled", 300 / outputScale, 200 / outputScale));
    RECT client{};
    ASSERT_TRUE(thread.call([&] { return getClientRect(window, &client); }));
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    bool drawn = thread.call([this] {
        HDC dc = getDC(window);
        if (!setGlPixelFormat(dc, glRequest()))
            return false;
        HGLRC context = createContext(dc);
        if (!context || !makeCurrent(dc, context))
            return false;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        bool swapped = swapBuffers(dc);
        makeCurrent(nullptr, nullptr);
        deleteContext(context);
        return swapped && viewport[2] == 300 && viewport[3] == 200;
    });
    EXPECT_TRUE(drawn) << "the GL surface has the window's pixels";
    EXPECT_TRUE(shownAs("scaled", 300 / outputScale, 200 / outputScale)) << "and keeps the scale";
}

// A size that is no whole number of surface units at the scale is shown unscaled (the compositor takes no
// such buffer), and scaled again once it is.
TEST_F(WaylandScaleTest, AnOddSizeIsShownUnscaledUntilItIsEvenAgain)
{
    window = open("odd", 301, 200);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(scaleLog.waitFor(WM_PAINT));
    EXPECT_TRUE(shownAs("odd", 301, 200));
    ASSERT_TRUE(
        thread.call([this] { return setWindowPos(window, nullptr, 0, 0, 302, 200, SWP_NOMOVE | SWP_NOZORDER); }));
    EXPECT_TRUE(shownAs("odd", 151, 100));
}

// Full screen, the window has the output's pixels: its mode, not its surface units.
TEST_F(WaylandScaleTest, AFullScreenWindowHasTheOutputsPixels)
{
    window = open("full", 300, 200);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(scaleLog.waitFor(WM_PAINT));
    scaleLog.clear();
    ASSERT_TRUE(thread.call([this] { return setFullScreen(window, TRUE); }));
    EXPECT_TRUE(scaleLog.waitFor([&](const Logged& entry) {
        return entry.window == window && entry.message == WM_SIZE &&
               entry.lParam == MAKELPARAM(Weston::outputWidth * outputScale, Weston::outputHeight * outputScale);
    }));
    EXPECT_TRUE(shownAs("full", Weston::outputWidth, Weston::outputHeight));
}

} // namespace
} // namespace tessera::platform::test
