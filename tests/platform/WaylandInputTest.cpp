#include "support/MessageLog.h"
#include "support/TempFolder.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"
#include "support/wayland/Weston.h"

#include <platform/Display.h>
#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

MessageLog inputLog;

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    inputLog.add(Logged{window, message, wParam, lParam, currentThreadId(), {}, 0});
    return defWindowProc(window, message, wParam, lParam);
}

constexpr const char* className = "tessera::test::wayland-input";
constexpr LPARAM repeatBit = LPARAM(1) << 30;

// The compositor's X11 back end on the test's X display: XTest drives its seat. One for the process.
Weston* compositor()
{
    static Weston* started = [] {
        auto* weston = new Weston(Weston::Backend::x11);
        if (weston->started()) {
            weston->exportToEnvironment();
            selectDisplay("wayland");
        }
        return weston;
    }();
    return started;
}

class WaylandInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = Weston::unavailable(); !why.empty())
            GTEST_SKIP() << why;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            GTEST_SKIP() << "no X display for the compositor's X11 back end";
        ASSERT_TRUE(compositor()->started()) << compositor()->failure();
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &recordingProcedure;
            windowClass.lpszClassName = className;
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        inputLog.clear();
        // Full screen, the window covers the compositor's output, which lies at the X screen's origin.
        window = thread.call([] {
            return createWindowEx(0, className, "input", WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
        });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(thread.call([this] { return setFullScreen(window, TRUE); }));
        ASSERT_TRUE(inputLog.waitFor([&](const Logged& entry) {
            return entry.message == WM_SIZE &&
                   entry.lParam == MAKELPARAM(Weston::x11OutputWidth, Weston::x11OutputHeight);
        }));
        // The pointer comes into the compositor's window from outside it.
        movePointer(Weston::x11OutputWidth + 100, Weston::x11OutputHeight + 100);
        std::this_thread::sleep_for(100ms);
        movePointer(100, 120);
        ASSERT_TRUE(waitFor(WM_MOUSEMOVE, [](const Logged& entry) { return entry.lParam == MAKELPARAM(100, 120); }))
            << "the pointer's motion reaches the window";
    }

    void TearDown() override
    {
        if (window)
            thread.call([this] { return destroyWindow(window); });
        if (x)
            XCloseDisplay(x);
    }

    void movePointer(int toX, int toY)
    {
        XTestFakeMotionEvent(x, -1, toX, toY, CurrentTime);
        XFlush(x);
    }
    void button(unsigned int number, bool down)
    {
        XTestFakeButtonEvent(x, number, down, CurrentTime);
        XFlush(x);
    }
    void key(KeySym symbol, bool down)
    {
        XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), down, CurrentTime);
        XFlush(x);
    }

    bool waitFor(UINT message, const std::function<bool(const Logged&)>& also)
    {
        return inputLog.waitFor(
            [&](const Logged& entry) { return entry.window == window && entry.message == message && also(entry); });
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    WindowThread thread;
    Display* x = nullptr;
    HWND window = nullptr;
};

// Buttons and the wheel reach the window under the pointer, where the pointer is.
TEST_F(WaylandInputTest, ButtonsAndTheWheelReachTheWindowUnderThePointer)
{
    struct Case {
        unsigned int button;
        UINT down;
        UINT up;
    };
    const Case cases[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP}, {3, WM_RBUTTONDOWN, WM_RBUTTONUP}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.button);
        button(each.button, true);
        EXPECT_TRUE(waitFor(each.down, [](const Logged& entry) { return entry.lParam == MAKELPARAM(100, 120); }));
        button(each.button, false);
        EXPECT_TRUE(waitFor(each.up, [](const Logged& entry) { return entry.lParam == MAKELPARAM(100, 120); }));
    }
    // Button 4 turns the wheel a notch away from the user, 5 towards.
    for (auto [number, delta] : {std::pair{4u, 120}, std::pair{5u, -120}}) {
        SCOPED_TRACE(number);
        button(number, true);
        button(number, false);
        EXPECT_TRUE(waitFor(WM_MOUSEWHEEL, [delta](const Logged& entry) {
            return static_cast<std::int16_t>(HIWORD(entry.wParam)) == delta;
        }));
    }
}

// The window's decorations are drawn by the window where the compositor draws none (libdecor's title bar):
// the debug line tells where, and a click on the close button gives the window's close request.
TEST_F(WaylandInputTest, TheDecorationsCloseButtonGivesTheCloseRequest)
{
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    window = nullptr;
    // What the back end says of the decoration goes to standard error: a file for the while.
    TempFolder folder("tessera-decoration");
    const std::string said = folder.path("stderr");
    std::fflush(stderr);
    int saved = dup(2);
    int file = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    setenv("TESSERA_DEBUG_DECORATION", "1", 1);
    window = thread.call([] {
        return createWindowEx(0, className, "decorated", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    });
    ASSERT_NE(window, nullptr);
    Weston::Extent client;
    bool shown = waitUntil([&] { return compositor()->findWindow("decorated", client); }, 10s);
    std::string text;
    waitUntil(
        [&] {
            std::ifstream in(said);
            std::getline(in, text);
            return !text.empty();
        },
        10s);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    unsetenv("TESSERA_DEBUG_DECORATION");
    ASSERT_TRUE(shown);

    int bar[4] = {};
    int closeButton[4] = {};
    int area[4] = {};
    ASSERT_EQ(std::sscanf(text.c_str(),
                          "Decoration of \"decorated\": title bar %d,%d %dx%d, close button %d,%d %dx%d, client area "
                          "%d,%d %dx%d",
                          &bar[0], &bar[1], &bar[2], &bar[3], &closeButton[0], &closeButton[1], &closeButton[2],
                          &closeButton[3], &area[0], &area[1], &area[2], &area[3]),
              12)
        << text;
    EXPECT_EQ(area[2], 300);
    EXPECT_EQ(area[3], 200);
    EXPECT_GT(bar[3], 0) << "a title bar above the client area";
    EXPECT_EQ(area[1], bar[1] + bar[3]);
    EXPECT_LE(closeButton[0] + closeButton[2], bar[0] + bar[2]) << "the close button lies in the title bar";

    // The window's top-left corner on the screen, from where the compositor shows its client area.
    const int left = client.left - area[0];
    const int top = client.top - area[1];
    movePointer(Weston::x11OutputWidth + 100, Weston::x11OutputHeight + 100);
    std::this_thread::sleep_for(100ms);
    movePointer(left + closeButton[0] + closeButton[2] / 2, top + closeButton[1] + closeButton[3] / 2);
    std::this_thread::sleep_for(100ms);
    button(1, true);
    button(1, false);
    EXPECT_TRUE(waitFor(WM_CLOSE, [](const Logged&) { return true; }));
}

// The compositor gives the keyboard to the surface clicked, a view's too: the focus and the keys are the
// view's window's, as on the other back ends.
TEST_F(WaylandInputTest, KeysAfterAClickOnAViewGoToItsWindow)
{
    HWND view = thread.call([this] {
        return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, window, nullptr, nullptr,
                              nullptr);
    });
    ASSERT_NE(view, nullptr);
    movePointer(100, 100);
    ASSERT_TRUE(
        inputLog.waitFor([&](const Logged& entry) { return entry.window == view && entry.message == WM_MOUSEMOVE; }));
    button(1, true);
    button(1, false);
    ASSERT_TRUE(
        inputLog.waitFor([&](const Logged& entry) { return entry.window == view && entry.message == WM_LBUTTONUP; }));
    inputLog.clear();
    key(XK_a, true);
    key(XK_a, false);
    EXPECT_TRUE(waitFor(WM_KEYUP, [](const Logged& entry) { return entry.wParam == 'A'; }));
    for (const Logged& entry : inputLog.snapshot())
        EXPECT_FALSE(entry.window == view && (entry.message == WM_KEYDOWN || entry.message == WM_KEYUP));
    thread.call([view] { return destroyWindow(view); });
}

// The cursor a window sets is the one the compositor shows at the pointer: the program's picture with its
// hot spot at the pointer, a theme's shape, or none.
TEST_F(WaylandInputTest, TheCompositorShowsTheWindowsCursor)
{
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF00FF00u);
    HCURSOR picture = createCursorFromPixels(16, 16, pixels.data(), 3, 5);
    ASSERT_NE(picture, nullptr);
    Weston::Extent shown;
    auto showing = [&](HCURSOR cursor, int width, int height, int left, int top) {
        thread.call([cursor] {
            setCursor(cursor);
            return TRUE;
        });
        return waitUntil(
            [&] {
                if (!compositor()->findCursor(shown))
                    return width == 0;
                return shown.right - shown.left == width && shown.bottom - shown.top == height &&
                       (left < 0 || (shown.left == left && shown.top == top));
            },
            10s);
    };
    EXPECT_TRUE(showing(picture, 16, 16, 100 - 3, 120 - 5)) << compositor()->sceneGraph();
    EXPECT_TRUE(showing(nullptr, 0, 0, -1, -1)) << "hidden";
    HCURSOR hand = loadCursor(nullptr, IDC_HAND);
    ASSERT_TRUE(showing(hand, 24, 24, -1, -1) || showing(hand, 32, 32, -1, -1)) << compositor()->sceneGraph();
    destroyCursor(picture);
}

// The output of a command run with the compositor as its display, and whether it ended with 0.
bool run(const std::string& command, std::string& output)
{
    FILE* pipe = popen(("timeout 10 " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    char buffer[4096];
    output.clear();
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    return pclose(pipe) == 0;
}

// The clipboard's text goes both ways between the window and another client of the compositor (wl-copy
// and wl-paste): whole UTF-8 text.
TEST_F(WaylandInputTest, ClipboardTextGoesToAndComesFromAnotherClient)
{
    std::string ignored;
    if (!run("sh -c 'command -v wl-paste'", ignored))
        GTEST_SKIP() << "wl-clipboard is not installed";
    // The keyboard's, the window may take the clipboard.
    button(1, true);
    button(1, false);
    ASSERT_TRUE(waitFor(WM_LBUTTONUP, [](const Logged&) { return true; }));
    const std::string ours = "Grüße ✓ from the window";
    ASSERT_TRUE(thread.call([&] { return setClipboardText(window, ours); }));
    std::string back;
    EXPECT_TRUE(thread.call([&] { return getClipboardText(window, back); }));
    EXPECT_EQ(back, ours);
    std::string pasted;
    EXPECT_TRUE(waitUntil([&] { return run("wl-paste --no-newline", pasted) && pasted == ours; }, 10s)) << pasted;

    const std::string theirs = "from outside → in";
    ASSERT_TRUE(run("wl-copy '" + theirs + "'", ignored));
    // The compositor offers the selection to the client with the keyboard: the window takes it back.
    EXPECT_TRUE(waitUntil(
        [&] {
            button(1, true);
            button(1, false);
            std::string got;
            return thread.call([&] { return getClipboardText(window, got, 1000); }) && got == theirs;
        },
        10s));
    run("wl-copy --clear", ignored);
}

// A key's messages carry its set-1 scan code (the extended bit for keys a PC keyboard sends with E0), and
// its name is the layout's label.
TEST_F(WaylandInputTest, KeysCarrySetOneScanCodesAndTheLayoutsNames)
{
    struct Case {
        KeySym symbol;
        WPARAM virtualKey;
        unsigned int scanCode;
        const char* name;
    };
    const Case cases[] = {
        {XK_q, 'Q', 0x10, "Q"},
        {XK_Escape, VK_ESCAPE, 0x01, "Esc"},
        {XK_Control_R, VK_CONTROL, 0x11D, "Right Ctrl"},
        {XK_Left, VK_LEFT, 0x14B, "Left"},
    };
    button(1, true);
    button(1, false);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        inputLog.clear();
        key(each.symbol, true);
        key(each.symbol, false);
        LPARAM told = 0;
        ASSERT_TRUE(waitFor(WM_KEYUP, [&](const Logged& entry) {
            told = entry.lParam;
            return entry.wParam == each.virtualKey;
        }));
        EXPECT_EQ((unsigned(told) >> 16) & 0x1FF, each.scanCode);
        std::string name = thread.call([told] {
            char text[64] = {};
            getKeyNameText(told, text, sizeof text);
            return std::string(text);
        });
        EXPECT_EQ(name, each.name);
    }
}

// Keys come as virtual keys with their characters; a key held repeats on the client, with the repeat bit.
TEST_F(WaylandInputTest, KeysCarryVirtualKeysAndCharactersAndAHeldKeyRepeats)
{
    button(1, true);
    button(1, false);
    key(XK_a, true);
    EXPECT_TRUE(
        waitFor(WM_KEYDOWN, [](const Logged& entry) { return entry.wParam == 'A' && !(entry.lParam & repeatBit); }));
    EXPECT_TRUE(waitFor(WM_CHAR, [](const Logged& entry) { return entry.wParam == 'a'; }));
    key(XK_a, false);
    EXPECT_TRUE(waitFor(WM_KEYUP, [](const Logged& entry) { return entry.wParam == 'A'; }));

    key(XK_Shift_L, true);
    key(XK_b, true);
    EXPECT_TRUE(waitFor(WM_CHAR, [](const Logged& entry) { return entry.wParam == 'B'; })) << "Shift makes capitals";
    EXPECT_TRUE(waitFor(WM_KEYDOWN, [](const Logged& entry) {
        return entry.wParam == 'B' && (entry.lParam & repeatBit);
    })) << "the held key repeats";
    key(XK_b, false);
    key(XK_Shift_L, false);
    EXPECT_TRUE(waitFor(WM_KEYUP, [](const Logged& entry) { return entry.wParam == 'B'; }));
}

} // namespace
} // namespace tessera::platform::test
