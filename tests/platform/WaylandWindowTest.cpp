/*
 * Runs windows against a Weston compositor and compares three accounts of them: the messages their
 * procedure records, the answers of the window functions, and the extent the compositor reports.
 * Fixture tests make windows on a WindowThread through thread.call, while the test's own thread
 * waits on the shared log or polls the compositor. Compositor, back end and window class last for
 * the process; the log is cleared in SetUp and again before a step whose messages matter. The loss
 * test kills a compositor of its own in a death test's child process.
 */
#include "support/GlWindow.h"
#include "support/MessageLog.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"
#include "support/wayland/Weston.h"

#include <platform/Display.h>
#include <platform/Fatal.h>
#include <platform/GlContext.h>
#include <platform/MessageQueue.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

// Filled on the window's thread and read by the test's. A parent and its child share it, so a wait
// that cares which of them got a message must compare entry.window.
MessageLog windowLog;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Logged before it is handled, so a waiting test may go on while the message is still being
    // worked on. Paint area and user data are left empty, as no test here reads them.
    windowLog.add(Logged{window, message, wParam, lParam, currentThreadId(), {}, 0});
    // The default handling would destroy the window and leave the fixture holding a stale handle.
    if (message == WM_CLOSE)
        return 0;
    // Sets the smallest size and leaves the other limits as the caller filled them in. The 200 by
    // 150 windows below sit exactly on this minimum.
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {200, 150};
        return 0;
    }
    return defWindowProc(window, message, wParam, lParam);
}

constexpr const char* className = "tessera::test::wayland";

// One compositor for the process's windows: the back end is chosen once per process.
Weston* compositor()
{
    // The lambda runs at the first call and its result is kept even when the start failed, so
    // later tests report that same failure instead of starting another compositor.
    static Weston* started = [] {
        auto* weston = new Weston;
        // The environment has to name this compositor before the back end is selected. If the
        // start failed, neither is touched.
        if (weston->started()) {
            weston->exportToEnvironment();
            selectDisplay("wayland");
        }
        return weston;
    }();
    return started;
}

bool registerClass()
{
    // Registers at the first call and hands back the remembered result afterwards, so a second
    // test does not register the same name again.
    static bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // CS_OWNDC gives each window a DC of its own that lasts between getDC calls, as OpenGL
        // drawing expects.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = &recordingProcedure;
        windowClass.lpszClassName = className;
        return registerClassEx(&windowClass) != 0;
    }();
    return registered;
}

class WaylandWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion here keeps the test body from running, but TearDown still
        // runs, with both handles null.
        if (std::string why = Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(compositor()->started()) << compositor()->failure();
        // On another back end the windows would not be Weston's, and each question to findWindow
        // would wait for a window that cannot appear.
        ASSERT_STREQ(chosenDisplay(), "wayland");
        ASSERT_TRUE(registerClass());
        windowLog.clear();
    }

    void TearDown() override
    {
        // Child first: destroying the parent takes its children along, and the child's handle
        // would then be stale. Null handles belong to tests that stopped early or made no child.
        for (HWND each : {child, window}) {
            if (each)
                thread.call([each] { return destroyWindow(each); });
        }
    }

    // Waits for a WM_SIZE of exactly this client size: the width is in the low half of lParam, the
    // height in the high half, so 320 by 240 is 0x00F00140. Clear the log before the step under
    // test, or an earlier equal size may answer for it.
    bool sizedTo(HWND target, int width, int height)
    {
        return windowLog.waitFor([&](const Logged& entry) {
            return entry.window == target && entry.message == WM_SIZE && entry.lParam == MAKELPARAM(width, height);
        });
    }

    // Declared before the thread and so destroyed after it: the time limit still covers the
    // thread's ending.
    Watchdog watchdog{std::chrono::seconds(120)};
    WindowThread thread;
    HWND window = nullptr;
    HWND child = nullptr;
};

// The desktop sizes a full-screen window to its output, and the window reports it as any size change.
TEST_F(WaylandWindowTest, TheDesktopSizesAFullScreenWindowToItsOutput)
{
    window = thread.call([] {
        return createWindowEx(0, className, "Wayland window", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0,
                              0, 320, 240, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    // The size asked for is the client's, with nothing taken off for the caption and the thick
    // frame.
    EXPECT_TRUE(sizedTo(window, 320, 240));
    EXPECT_TRUE(windowLog.waitFor(WM_PAINT)) << "shown, the window is painted";

    windowLog.clear();
    ASSERT_TRUE(thread.call([this] { return setFullScreen(window, TRUE); }));
    // The new size comes from the compositor's answer, some time after setFullScreen returns, so
    // the client area is read only once WM_SIZE is in.
    ASSERT_TRUE(sizedTo(window, Weston::outputWidth, Weston::outputHeight));
    RECT client{};
    ASSERT_TRUE(thread.call([&] { return getClientRect(window, &client); }));
    EXPECT_EQ(client.right - client.left, Weston::outputWidth);
    EXPECT_EQ(client.bottom - client.top, Weston::outputHeight);
    EXPECT_TRUE(windowLog.waitFor(WM_PAINT)) << "the larger window is painted";

    // Drops the 320 by 240 logged at creation, which would otherwise pass for the restored size.
    windowLog.clear();
    ASSERT_TRUE(thread.call([this] { return setFullScreen(window, FALSE); }));
    EXPECT_TRUE(sizedTo(window, 320, 240)) << "back from full screen, the desktop restores the size";
}

// A window hidden and shown again goes through the desktop's configure once more, and stays usable.
TEST_F(WaylandWindowTest, AWindowHiddenAndShownAgainIsConfiguredAgain)
{
    window = thread.call([] {
        return createWindowEx(0, className, "again", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(windowLog.waitFor(WM_PAINT));
    thread.call([this] { return showWindow(window, SW_HIDE); });
    // Cleared between hiding and showing, so that a paint from the first showing does not count.
    windowLog.clear();
    thread.call([this] { return showWindow(window, SW_SHOW); });
    EXPECT_TRUE(windowLog.waitFor(WM_PAINT));
    windowLog.clear();
    // Going full screen takes a new exchange with the compositor, which shows the window still
    // works after being hidden.
    ASSERT_TRUE(thread.call([this] { return setFullScreen(window, TRUE); }));
    EXPECT_TRUE(sizedTo(window, Weston::outputWidth, Weston::outputHeight));
}

// Wayland tells a client no global positions: a top-level window's position is the program's own (what it
// set, what WM_MOVE, getWindowRect and clientToScreen tell), and setting it moves nothing on the desktop.
TEST_F(WaylandWindowTest, AWindowsPositionIsTheProgramsOwnAndMovesNothingOnTheDesktop)
{
    window = thread.call([] {
        return createWindowEx(0, className, "placed", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 50, 60, 240,
                              180, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(windowLog.waitFor(WM_PAINT));
    Weston::Extent shown;
    // Where the desktop put the window, taken before the move to compare with afterwards.
    ASSERT_TRUE(waitUntil([&] { return compositor()->findWindow("placed", shown); }, 10s));

    windowLog.clear();
    // SWP_NOSIZE makes the two zeros after the position count for nothing; the window keeps its
    // 240 by 180.
    ASSERT_TRUE(
        thread.call([this] { return setWindowPos(window, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }));
    EXPECT_TRUE(windowLog.waitFor([&](const Logged& entry) {
        return entry.window == window && entry.message == WM_MOVE && entry.lParam == MAKELPARAM(200, 100);
    }));
    RECT bounds{};
    ASSERT_TRUE(getWindowRect(window, &bounds));
    EXPECT_EQ(bounds.left, 200);
    EXPECT_EQ(bounds.top, 100);
    POINT origin{0, 0};
    // The client area's corner is the window's own corner, as no frame lies between them.
    ASSERT_TRUE(clientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 100);

    // Gets a pending paint done before the compositor is asked, so the extent read next is not one
    // from before the window's thread caught up.
    thread.call([this] { return updateWindow(window); });
    Weston::Extent after;
    ASSERT_TRUE(compositor()->findWindow("placed", after));
    EXPECT_EQ(after.left, shown.left) << "the desktop keeps the window where it placed it";
    EXPECT_EQ(after.top, shown.top);
}

// Full screen on a monitor is the desktop's full screen (xdg_toplevel.set_fullscreen): the compositor
// chooses the output, and the window is sized to it wherever its own position lies.
TEST_F(WaylandWindowTest, FullScreenOnAMonitorIsTheDesktopsOnItsOutput)
{
    window = thread.call([] {
        return createWindowEx(0, className, "monitor", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 5000, 5000,
                              240, 180, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(windowLog.waitFor(WM_PAINT));
    windowLog.clear();
    // The position 5000, 5000 need not lie on a monitor; MONITOR_DEFAULTTONEAREST still gives one
    // in that case.
    ASSERT_TRUE(
        thread.call([this] { return setFullScreenOn(window, monitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }));
    EXPECT_TRUE(sizedTo(window, Weston::outputWidth, Weston::outputHeight));
    Weston::Extent shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            // A corner at 0, 0 together with the output's width and height means the window covers
            // the output exactly. It is polled, as the compositor may apply the new state after
            // WM_SIZE was logged.
            return compositor()->findWindow("monitor", shown) && shown.left == 0 && shown.top == 0 &&
                   shown.right == Weston::outputWidth && shown.bottom == Weston::outputHeight;
        },
        10s))
        << "the compositor shows it over its output";
}

struct GlParts {
    HGLRC context = nullptr;
};

// A frame drawn into a view (a subsurface) and into its window reads back as drawn, and swaps go to the
// compositor; a hidden window's swaps neither block nor fail.
TEST_F(WaylandWindowTest, AViewAndItsWindowRenderAndAHiddenWindowSwapsWithoutWaiting)
{
    window = thread.call([] {
        return createWindowEx(0, className, "GL window", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0, 0,
                              200, 150, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    child = thread.call([this] {
        return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 16, 24, 64, 48, window, nullptr, nullptr,
                              nullptr);
    });
    ASSERT_NE(child, nullptr);
    // The window is named in the condition because the child uses the same procedure, and its
    // WM_PAINT would satisfy a wait for the message alone.
    ASSERT_TRUE(
        windowLog.waitFor([&](const Logged& entry) { return entry.window == window && entry.message == WM_PAINT; }));

    // One surface to draw on, with its size and its colour. Components are 0 or 1, so that times
    // 255 they give exact bytes to compare.
    struct Case {
        HWND* target;
        int width;
        int height;
        float red, green, blue;
    };
    const Case cases[] = {{&child, 64, 48, 1, 0, 0}, {&window, 200, 150, 0, 0, 1}};
    for (const Case& each : cases) {
        SCOPED_TRACE(*each.target == child ? "view" : "window");
        bool drawn = thread.call([&] {
            HDC dc = getDC(*each.target);
            if (!setGlPixelFormat(dc, glRequest()))
                return false;
            HGLRC context = createContext(dc);
            if (!context || !makeCurrent(dc, context))
                return false;
            glViewport(0, 0, each.width, each.height);
            glClearColor(each.red, each.green, each.blue, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // Read before the swap, since the back buffer's content is undefined after it.
            std::vector<unsigned char> frame = readFrame(each.width, each.height);
            bool right = true;
            // Four bytes a pixel, the fourth not compared. For the view, each pixel must read 255,
            // 0, 0; for the window, 0, 0, 255.
            for (std::size_t at = 0; at < frame.size(); at += 4)
                right = right && frame[at] == each.red * 255 && frame[at + 1] == each.green * 255 &&
                        frame[at + 2] == each.blue * 255;
            bool swapped = swapBuffers(dc);
            // The context is released on the thread where it is current, and then deleted, so the
            // next case starts with none.
            makeCurrent(nullptr, nullptr);
            deleteContext(context);
            return right && swapped;
        });
        EXPECT_TRUE(drawn);
    }

    thread.call([this] { return showWindow(window, SW_HIDE); });
    bool swapsReturn = thread.call([this] {
        // No pixel format is set here: the one the loop above gave this window still holds.
        HDC dc = getDC(window);
        HGLRC context = createContext(dc);
        if (!context || !makeCurrent(dc, context))
            return false;
        bool all = true;
        // No time is measured. A swap that blocked for good would keep thread.call from returning,
        // and the watchdog's limit would end the wait.
        for (int frame = 0; frame < 30; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            // The swap stands first in the condition, so all 30 are made even after one has
            // failed.
            all = swapBuffers(dc) && all;
        }
        makeCurrent(nullptr, nullptr);
        deleteContext(context);
        return all;
    });
    EXPECT_TRUE(swapsReturn);
}

// Swaps wait for the compositor's frames by default: a run of them spans at least as many of its frames
// (it shows 60 a second). A view the compositor does not show (its window is hidden) gets no frames: its
// swaps wait a bounded time and go on, whatever interval the program asked for.
TEST_F(WaylandWindowTest, SwapsArePacedByTheCompositorsFramesAndAViewItDoesNotShowStillSwaps)
{
    window = thread.call([] {
        return createWindowEx(0, className, "paced", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0, 0, 200,
                              150, nullptr, nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    child = thread.call([this] {
        return createWindowEx(0, className, "unshown view", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, window, nullptr,
                              nullptr, nullptr);
    });
    ASSERT_NE(child, nullptr);
    // Configured: swaps before it draw but show nothing.
    Weston::Extent shown;
    ASSERT_TRUE(waitUntil([&] { return compositor()->findWindow("paced", shown); }, 10s));

    // Frames drawn on the window's thread; the interval asked first unless negative.
    auto swapRun = [&](HWND target, int interval, int frames, int& intervalAfter) {
        // Gives the milliseconds taken by the swaps after the first, or -1 when a step or a swap
        // failed. A real duration is not negative, so callers test for at least 0.
        return thread.call([&] {
            HDC dc = getDC(target);
            if (!setGlPixelFormat(dc, glRequest()))
                return -1.0;
            HGLRC context = createContext(dc);
            if (!context || !makeCurrent(dc, context))
                return -1.0;
            // A negative interval skips the request, and getSwapInterval then tells the default.
            if (interval >= 0 && !setSwapInterval(interval))
                return -1.0;
            intervalAfter = getSwapInterval();
            bool all = true;
            // The first swap waits for no earlier frame.
            glClear(GL_COLOR_BUFFER_BIT);
            all = swapBuffers(dc) && all;
            // The clock starts after the first swap, so a run of 13 frames times 12 swaps.
            auto start = std::chrono::steady_clock::now();
            for (int frame = 1; frame < frames; ++frame) {
                glClear(GL_COLOR_BUFFER_BIT);
                all = swapBuffers(dc) && all;
            }
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            makeCurrent(nullptr, nullptr);
            deleteContext(context);
            return all ? took.count() : -1.0;
        });
    };

    // Starts at a value the checks do not accept, so a run that stopped before reading the
    // interval cannot pass for 1.
    int interval = -1;
    double took = swapRun(window, -1, 13, interval);
    ASSERT_GE(took, 0) << "every swap succeeds";
    EXPECT_EQ(interval, 1) << "swaps are paced unless the program asks otherwise";
    // Twelve frames at 60 a second are 200 ms; the factor 0.8 lowers the bound to 160 ms, as the
    // first wait may begin partway through a frame. There is no upper bound, so a slow machine
    // does not fail.
    EXPECT_GE(took, 12 * 1000.0 / 60 * 0.8) << "twelve paced swaps take twelve of the compositor's frames";

    thread.call([this] { return showWindow(window, SW_HIDE); });
    // Hiding the parent leaves the child unshown as well. The test asks only that five swaps
    // succeed and return, not how long they take.
    EXPECT_GE(swapRun(child, 1, 5, interval), 0) << "the unshown view's swaps come back";
    EXPECT_EQ(interval, 1);
}

// A compositor that goes away ends the process as a lost display does, naming its socket.
TEST(WaylandLossTest, ALostCompositorIsFatalAndNamesTheSocket)
{
    if (std::string why = Weston::unavailable(); !why.empty())
        GTEST_SKIP() << why;
    // The threadsafe style runs the test program anew for the child process, so the statics above,
    // the chosen back end and any threads of earlier tests are not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells how far the child came: 2 no compositor, 3 no window, 4 the loss went
    // unnoticed for 20 seconds, 8 the message could not be written, 7 the handler ran as expected.
    // The process ends inside this block without running the destructor of own, so the runtime
    // folder is removed by hand.
    EXPECT_EXIT(
        {
            Weston own;
            if (!own.started())
                std::_Exit(2);
            own.exportToEnvironment();
            selectDisplay("wayland");
            setFatalHandler([](Fatal what, const char* detail) {
                // The prefix separates a lost compositor from another fatal error, which would
                // also exit with 7 but fail the pattern.
                std::string text = std::string(what == Fatal::COMPOSITOR_LOST ? "lost " : "other ") + detail + "\n";
                // Written straight to standard error, which the death test matches, so no buffer
                // needs flushing before the process ends.
                if (write(2, text.data(), text.size()) < 0)
                    endProcessNow(8);
                endProcessNow(7);
            });
            registerClass();
            HWND window = createWindowEx(0, className, "lost", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 0,
                                         0, 100, 100, nullptr, nullptr, nullptr, nullptr);
            if (!window)
                std::_Exit(3);
            std::string folder = own.runtimeFolder();
            own.kill();
            std::filesystem::remove_all(folder);
            // The loss is met as the connection is read, while the thread goes on with its messages.
            waitUntil(
                [] {
                    MSG message{};
                    while (peekMessage(message))
                        dispatchMessage(message);
                    // Returning false keeps the messages going until the fatal handler ends the
                    // process or the time runs out.
                    return false;
                },
                20s);
            std::_Exit(4);
        },
        testing::ExitedWithCode(7), "lost tessera-[0-9]+-[0-9]+");
}

} // namespace
} // namespace tessera::platform::test
