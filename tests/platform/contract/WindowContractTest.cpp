// What every window back end keeps of windows, paints and messages, through the platform API and the input
// driver only: the same cases run on X11, headless and Win32.
#include "WindowFixture.h"

#include <algorithm>
#include <iostream>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

using WindowContractTest = RecordingWindowTest;

// Width comes back in x and height in y: {10, 20, 30, 40} gives {20, 20}.
POINT sizeOf(const RECT& area)
{
    return {area.right - area.left, area.bottom - area.top};
}

TEST_F(WindowContractTest, CreationTellsSizesBeforeAndAfterCreateThenSizeAndMove)
{
    // Created hidden, so that the creation messages and those of the first showing can be told
    // apart from a paint or a later change.
    ASSERT_NE(open(false), nullptr);
    // WM_SIZE and WM_MOVE come while the window is created (X11, headless) or when it is first shown
    // (Win32); a back end may send more (the system's own messages on Win32), but these come in this order.
    thread.call([this] { return showWindow(window, SW_SHOW); });
    ASSERT_TRUE(windowLog.waitFor(is(WM_MOVE, window)));
    // A copy, since the window's thread may go on logging while the test walks the entries.
    std::vector<Logged> log = windowLog.snapshot();
    std::vector<Logged> told;
    for (const Logged& entry : log) {
        if (entry.message == WM_CREATE || entry.message == WM_SIZE || entry.message == WM_MOVE)
            told.push_back(entry);
    }
    // Stops the test here if fewer came, because the lines below index the first three.
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(told[0].message, UINT(WM_CREATE));
    EXPECT_EQ(told[1].message, UINT(WM_SIZE));
    EXPECT_EQ(told[2].message, UINT(WM_MOVE));
    ASSERT_EQ(log.front().message, UINT(WM_GETMINMAXINFO)) << "the tracking sizes are asked before WM_CREATE";
    // No user data yet: WM_CREATE is what stores the creation parameter, so this first question
    // leaves the limits as the back end filled them in.
    EXPECT_EQ(log.front().userData, 0);
    for (const Logged& entry : log)
        EXPECT_EQ(entry.thread, thread.threadId());

    // The size asked for is the window's, frame included; WM_SIZE tells its client area.
    RECT bounds{};
    ASSERT_TRUE(getWindowRect(window, &bounds));
    EXPECT_EQ(sizeOf(bounds).x, 600);
    EXPECT_EQ(sizeOf(bounds).y, 500);
    RECT client{};
    ASSERT_TRUE(getClientRect(window, &client));
    // WM_SIZE packs the client width into the low word of lParam and the height into the high
    // word.
    EXPECT_EQ(GET_X_LPARAM(told[1].lParam), client.right);
    EXPECT_EQ(GET_Y_LPARAM(told[1].lParam), client.bottom);

    // Asked once the creation parameter is the user data, the procedure's sizes are what the desktop keeps.
    if (std::string why = input.desktopRequestsUnavailable(); !why.empty()) {
        std::cout << "the desktop's size limits are not read: " << why << "\n";
        return;
    }
    // The limits 256 and 4096 come from recordingProcedure, which fills them in only once the user
    // data is set. Finding them here shows that the procedure was asked again after WM_CREATE.
    InputDriver::SizeLimits limits = input.sizeLimits(window);
    EXPECT_EQ(limits.minWidth, 256);
    EXPECT_EQ(limits.minHeight, 256);
    EXPECT_EQ(limits.maxWidth, 4096);
    EXPECT_EQ(limits.maxHeight, 4096);
}

TEST_F(WindowContractTest, ShowingPaintsTheWholeClientArea)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // The first paint is the one that must cover everything; later ones may be for a part only.
    Logged paint{};
    for (const Logged& entry : windowLog.snapshot()) {
        if (entry.message == WM_PAINT) {
            paint = entry;
            break;
        }
    }
    RECT client{};
    ASSERT_TRUE(getClientRect(window, &client));
    EXPECT_EQ(paint.paint.left, 0);
    EXPECT_EQ(paint.paint.top, 0);
    EXPECT_EQ(paint.paint.right, client.right);
    EXPECT_EQ(paint.paint.bottom, client.bottom);
    EXPECT_EQ(paint.thread, thread.threadId());
}

TEST_F(WindowContractTest, InvalidationsBeforeThePaintBecomeOnePaintOfTheirUnion)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // Let the exposure of the showing arrive and be painted.
    std::this_thread::sleep_for(300ms);
    // Drops the paints of the showing, so that the count below sees only what the two
    // invalidations cause.
    windowLog.clear();
    // Both invalidations run in one call on the window's thread. That thread cannot dispatch a
    // paint between them, whereas from the test's thread the first might be painted before the
    // second arrived.
    thread.call([this] {
        RECT a{10, 20, 30, 40};
        RECT b{100, 5, 120, 25};
        invalidateRect(window, &a, FALSE);
        return invalidateRect(window, &b, FALSE);
    });
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // Leaves time for a second, unwanted paint to show up before they are counted.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(windowLog.count(WM_PAINT, window), 1u);
    RECT area{};
    for (const Logged& entry : windowLog.snapshot()) {
        if (entry.message == WM_PAINT)
            area = entry.paint;
    }
    // The union takes the smaller left and top and the larger right and bottom: left min(10, 100)
    // = 10, top min(20, 5) = 5, right max(30, 120) = 120, bottom max(40, 25) = 40.
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 5);
    EXPECT_EQ(area.right, 120);
    EXPECT_EQ(area.bottom, 40);
}

TEST_F(WindowContractTest, InvalidationFromAnotherThreadPaintsOnTheOwnerThread)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    std::this_thread::sleep_for(300ms);
    windowLog.clear();
    // Each round waits for its paint before the next one starts, so every invalidation has to wake
    // the owner thread by itself and cannot ride on an earlier one. The areas are single pixels
    // along the diagonal: i = 3 gives {3, 3, 4, 4}.
    for (int i = 0; i < 20; ++i) {
        RECT area{i, i, i + 1, i + 1};
        ASSERT_TRUE(invalidateRect(window, &area, TRUE));
        ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
        windowLog.clear();
    }
    // A null rectangle stands for the whole client area.
    ASSERT_TRUE(invalidateRect(window, nullptr, TRUE));
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    EXPECT_EQ(windowLog.snapshot().back().thread, thread.threadId());
}

TEST_F(WindowContractTest, SetWindowPosFromAnotherThreadRunsOnTheOwnerAndReportsAtOnce)
{
    ASSERT_NE(open(), nullptr);
    windowLog.clear();
    // Called straight from the test's thread, not through thread.call. SWP_NOMOVE makes the two
    // zeros be ignored, which is why no WM_MOVE is expected below.
    ASSERT_TRUE(setWindowPos(window, nullptr, 0, 0, 700, 450, SWP_NOMOVE | SWP_NOZORDER));
    // Read without waiting: a waitFor here would also accept a WM_SIZE that came after the call
    // had returned.
    std::vector<Logged> log = windowLog.snapshot();
    auto size = std::find_if(log.begin(), log.end(), [](const Logged& e) { return e.message == WM_SIZE; });
    ASSERT_NE(size, log.end()) << "WM_SIZE comes before setWindowPos returns";
    EXPECT_EQ(size->thread, thread.threadId());
    RECT client{};
    ASSERT_TRUE(getClientRect(window, &client));
    EXPECT_EQ(GET_X_LPARAM(size->lParam), client.right);
    EXPECT_EQ(GET_Y_LPARAM(size->lParam), client.bottom);
    EXPECT_EQ(windowLog.count(WM_MOVE), 0u);

    RECT bounds{};
    ASSERT_TRUE(getWindowRect(window, &bounds));
    EXPECT_EQ(sizeOf(bounds).x, 700);
    EXPECT_EQ(sizeOf(bounds).y, 450);
    // The display may apply the change later than the call returns, so its view of the width is
    // polled.
    EXPECT_TRUE(waitUntil([&] { return input.geometry(window).width == client.right; }));
    // What the display then says of the change it was asked for tells nothing a second time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(windowLog.count(WM_SIZE), 1u);
}

TEST_F(WindowContractTest, AResizeByTheDesktopArrivesAsSize)
{
    if (std::string why = input.desktopRequestsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    windowLog.clear();
    input.resize(window, 640, 480);
    // Waits for the width asked for, not just for any WM_SIZE, so a size reported on the way there
    // does not end the wait early.
    ASSERT_TRUE(windowLog.waitFor([this](const Logged& e) {
        return e.message == WM_SIZE && e.window == window && GET_X_LPARAM(e.lParam) == 640;
    }));
    RECT client{};
    getClientRect(window, &client);
    // The desktop's request is for the client area, unlike the 600 x 500 given to open(), which
    // includes the frame.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(WindowContractTest, DeleteRequestGivesCloseWithoutDestroying)
{
    if (std::string why = input.desktopRequestsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(open(), nullptr);
    input.requestClose(window);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    // Gives a wrong destruction time to happen before its absence is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(isWindow(window));
    EXPECT_EQ(windowLog.count(WM_DESTROY), 0u);

    // Set before the second request, because the window's thread reads it when WM_CLOSE arrives.
    closeByDefault = true;
    input.requestClose(window);
    ASSERT_TRUE(windowLog.waitFor(is(WM_DESTROY, window)));
    // WM_DESTROY is logged while the window is still being destroyed, so the handle may stay valid
    // a moment longer.
    EXPECT_TRUE(waitUntil([&] { return !isWindow(window); }));
    // The window is gone already; null keeps TearDown from destroying it again.
    window = nullptr;
}

TEST_F(WindowContractTest, DestroyedHandleIsStaleEverywhere)
{
    ASSERT_NE(open(), nullptr);
    HWND child = openChild(10, 10, 50, 50);
    ASSERT_NE(child, nullptr);
    // Destroyed on the thread that owns it; once the call returns, the messages of both windows
    // are in the log and need no wait.
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    // Parent first, then the child.
    std::vector<HWND> destroyed;
    for (const Logged& entry : windowLog.snapshot()) {
        if (entry.message == WM_DESTROY)
            destroyed.push_back(entry.window);
    }
    EXPECT_EQ(destroyed, (std::vector<HWND>{window, child}));
    // The child was never destroyed by a call of its own, yet its handle must be as dead as its
    // parent's.
    for (HWND stale : {window, child}) {
        RECT area{};
        EXPECT_FALSE(isWindow(stale));
        EXPECT_FALSE(invalidateRect(stale, nullptr, FALSE));
        EXPECT_FALSE(getClientRect(stale, &area));
        EXPECT_FALSE(setWindowPos(stale, nullptr, 0, 0, 5, 5, 0));
        EXPECT_EQ(getDC(stale), nullptr);
    }
    window = nullptr;
}

LRESULT replacementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure that was in place before, to which replacementProcedure hands every message on.
WNDPROC replaced = nullptr;
std::atomic<int> replacementCalls{0};

LRESULT replacementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the test's own message is counted, so whatever else the system sends in the meantime
    // does not disturb the number.
    if (message == WM_USER + 5)
        ++replacementCalls;
    return callWindowProc(replaced, window, message, wParam, lParam);
}

TEST_F(WindowContractTest, ReplacedProcedureGetsMessagesAndCanCallThePrevious)
{
    ASSERT_NE(open(), nullptr);
    // Swapped on the window's own thread, so that no message is dispatched to the new procedure
    // between the swap and the storing of the previous one, which it calls.
    thread.call([this] {
        replaced = reinterpret_cast<WNDPROC>(
            setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&replacementProcedure)));
        return 0;
    });
    EXPECT_EQ(replaced, &recordingProcedure);
    windowLog.clear();
    thread.call([this] { return sendMessage(window, WM_USER + 5, 1, 2); });
    EXPECT_EQ(replacementCalls.load(), 1);
    // The message also reached recordingProcedure, which shows that the call through the previous
    // procedure works.
    EXPECT_EQ(windowLog.count(WM_USER + 5, window), 1u);
}

TEST_F(WindowContractTest, ChildWindowsPlaceInTheirParentAndKeepTheirText)
{
    ASSERT_NE(open(), nullptr);
    HWND child = openChild(30, 40, 200, 100);
    ASSERT_NE(child, nullptr);
    POINT origin{0, 0};
    ASSERT_TRUE(clientToScreen(child, &origin));
    POINT parentOrigin{0, 0};
    clientToScreen(window, &parentOrigin);
    // Only the difference of the two origins is known, as the desktop chooses where the parent
    // goes. With the parent's client area at (100, 80) the child's would be at (130, 120).
    EXPECT_EQ(origin.x - parentOrigin.x, 30);
    EXPECT_EQ(origin.y - parentOrigin.y, 40);
    ASSERT_TRUE(input.waitViewable(child));
    // The driver's position of a child is relative to its parent, so it matches the numbers given
    // to openChild.
    InputDriver::Geometry placed = input.geometry(child);
    EXPECT_EQ(placed.x, 30);
    EXPECT_EQ(placed.y, 40);
    EXPECT_EQ(placed.width, 200);
    EXPECT_EQ(placed.height, 100);
    char text[16];
    // The length returned leaves out the terminating null: 4 for "view".
    EXPECT_EQ(getWindowText(child, text, sizeof text), 4);
    EXPECT_STREQ(text, "view");
    EXPECT_EQ(windowFromDC(getDC(child)), child);
}

} // namespace
} // namespace tessera::platform::test
