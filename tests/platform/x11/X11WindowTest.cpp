// What only the X11 back end has: the X server's side of the windows, and other clients acting on them.
#include "../contract/WindowFixture.h"

#include "support/x11/X11Display.h"

#include <platform/x11/X11Native.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

class X11WindowTest : public RecordingWindowTest {
protected:
    void SetUp() override
    {
        if (!x11Display(input))
            GTEST_SKIP() << X11_ONLY;
        RecordingWindowTest::SetUp();
    }
};

TEST_F(X11WindowTest, TrackingSizesBecomeSizeHints)
{
    ASSERT_NE(open(false), nullptr);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x11Display(input), x11::nativeWindow(window), &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.min_width, 256);
    EXPECT_EQ(hints.min_height, 256);
    EXPECT_EQ(hints.max_width, 4096);
    EXPECT_EQ(hints.max_height, 4096);
}

// Another client destroys the window without a close request: its owner is asked to close it, nothing
// more is painted on it, and the handle stays until the owner destroys it.
TEST_F(X11WindowTest, DestroyedByAnotherClientGivesCloseAndNoMorePaints)
{
    ASSERT_NE(open(), nullptr);
    HWND child = openChild(10, 10, 50, 50);
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    windowLog.clear();
    XDestroyWindow(x11Display(input), x11::nativeWindow(window));
    XSync(x11Display(input), False);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    EXPECT_EQ(windowLog.count(WM_CLOSE, child), 0u);
    EXPECT_TRUE(isWindow(window));
    windowLog.clear();
    EXPECT_TRUE(invalidateRect(window, nullptr, TRUE));
    EXPECT_TRUE(invalidateRect(child, nullptr, TRUE));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(windowLog.count(WM_PAINT), 0u);
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    EXPECT_EQ(windowLog.count(WM_DESTROY), 2u);
    window = nullptr;
}

// Another client kills the connection the window was made on, the server staying: the same as the window
// destroyed by that client, and the next window of the thread comes on a new connection.
TEST_F(X11WindowTest, KilledConnectionGivesCloseAndTheNextWindowANewConnection)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    windowLog.clear();
    XKillClient(x11Display(input), x11::nativeWindow(window));
    XSync(x11Display(input), False);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    windowLog.clear();
    EXPECT_TRUE(invalidateRect(window, nullptr, TRUE));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(windowLog.count(WM_PAINT), 0u);
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    window = nullptr;
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(input.waitViewable(window));
    EXPECT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
}

TEST_F(X11WindowTest, AChildWindowIsItsParentsChildOnTheServer)
{
    ASSERT_NE(open(), nullptr);
    HWND child = openChild(30, 40, 200, 100);
    ASSERT_NE(child, nullptr);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(x11Display(input), x11::nativeWindow(child), &root, &parent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, x11::nativeWindow(window));
}

// Titles are UTF-8 in _NET_WM_NAME, with the Latin-1 WM_NAME for desktops that read only that; bytes
// that are not UTF-8 are an old program's Latin-1.
TEST_F(X11WindowTest, TitlesGoOutAsUtf8WithALatin1Fallback)
{
    struct Case {
        const char* what;
        std::string title;
        std::string utf8;
        std::string latin1;
    };
    const Case cases[] = {
        {"ASCII", "Tessera", "Tessera", "Tessera"},
        {"beyond Latin-1", "Tessera \u2014 \u0436", "Tessera \u2014 \u0436", "Tessera ? ?"},
        {"Latin-1 letters in UTF-8", "Caf\u00E9 \U0001F600", "Caf\u00E9 \U0001F600", "Caf\xE9 ?"},
        {"bytes that are not UTF-8", "Caf\xE9", "Caf\u00E9", "Caf\xE9"},
    };
    ASSERT_NE(open(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(thread.call([&] { return setWindowText(window, c.title.c_str()); }));
        // The window's connection flushed the change; the server may handle ours first.
        waitUntil([&] { return x11Property(input, window, "_NET_WM_NAME", "UTF8_STRING") == c.utf8; }, 2s);
        EXPECT_EQ(x11Property(input, window, "_NET_WM_NAME", "UTF8_STRING"), c.utf8);
        EXPECT_EQ(x11Property(input, window, "WM_NAME", "STRING"), c.latin1);
        char text[64] = {};
        EXPECT_EQ(getWindowText(window, text, sizeof text), static_cast<int>(c.title.size()));
        EXPECT_EQ(std::string(text), c.title) << "the window keeps the bytes it was given";
    }
}

} // namespace
} // namespace tessera::platform::test
