/*
 * Checks windows on an X server from two sides: through the window functions and the messages
 * their procedure logs, and through the separate X connection of InputDriver, which acts as
 * another client. The fixture's open makes the window on a WindowThread and passes an address that
 * the procedure stores as user data and records with later messages. The two connections are not
 * ordered against each other, so tests wait for a logged message or poll the server. Where
 * something must not happen, they sleep briefly and then count.
 */
#include "support/InputDriver.h"
#include "support/MessageLog.h"
#include "support/Watchdog.h"
#include "support/WindowThread.h"
#include "support/x11/X11Display.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

// Added to on the window's thread and read on the test's. Children made with the same class log
// here too.
MessageLog windowLog;
// WM_CLOSE goes to the default procedure (which destroys the window) only when this is set.
std::atomic<bool> closeByDefault{false};

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is read before the message is handled, so the entry for WM_CREATE still has
    // the old value, 0, and later ones have the stored pointer.
    Logged entry{window, message, wParam, lParam, currentThreadId(), {}, getWindowLongPtr(window, GWLP_USERDATA)};
    switch (message) {
    case WM_CREATE:
        // Keeps the creation parameter with the window. Children are created with a null one, so
        // their user data stays 0.
        setWindowLongPtr(window, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        windowLog.add(entry);
        return 0;
    case WM_GETMINMAXINFO:
        windowLog.add(entry);
        // Limits are given only once user data is set. The WM_GETMINMAXINFO before WM_CREATE
        // therefore leaves the defaults, and so does a child, whose 50 by 50 would be below the
        // minimum.
        if (getWindowLongPtr(window, GWLP_USERDATA)) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {256, 256};
            info->ptMaxTrackSize = {4096, 4096};
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // beginPaint validates the area; without it the window would stay invalid and WM_PAINT
        // would keep coming.
        beginPaint(window, &paint);
        entry.paint = paint.rcPaint;
        endPaint(window, &paint);
        // Logged after the painting, when the area is known, so a test that sees the entry can
        // read its rectangle.
        windowLog.add(entry);
        return 0;
    }
    case WM_CLOSE:
        windowLog.add(entry);
        return closeByDefault ? defWindowProc(window, message, wParam, lParam) : 0;
    default:
        windowLog.add(entry);
        return defWindowProc(window, message, wParam, lParam);
    }
}

constexpr const char* className = "tessera::test::x11window";

// Returns nothing because ASSERT_TRUE needs a void function. Its failure leaves this function
// alone, and SetUp carries on after it.
void registerOnce()
{
    static bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // With CS_HREDRAW and CS_VREDRAW a change of width or height invalidates the whole client
        // area, not just the part uncovered.
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = &recordingProcedure;
        windowClass.lpszClassName = className;
        return registerClassEx(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
}

// Holds one window, made by open on the fixture's thread. A test that destroys the window itself
// must set the member to null, or TearDown destroys it a second time.
class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerOnce();
        windowLog.clear();
        // The flag outlives a test, so one that set it would change how the next handles WM_CLOSE.
        closeByDefault = false;
    }

    void TearDown() override
    {
        if (window)
            thread.call([this] { return destroyWindow(window); });
    }

    // Creates the window hidden and shows it in a second call, so a test can look at the messages
    // of creation alone. On failure it returns null and shows nothing.
    HWND open(bool show = true)
    {
        window = thread.call([this, show] {
            return createWindowEx(WS_EX_CLIENTEDGE, className, "Tessera", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 600, 500, nullptr, nullptr, nullptr, &creationParameter);
        });
        if (window && show)
            thread.call([this] { return showWindow(window, SW_SHOW); });
        return window;
    }

    // Makes a condition for waitFor. The values are captured by copy, so it stays valid after this
    // function returns.
    static auto is(UINT message, HWND window)
    {
        return [=](const Logged& entry) { return entry.message == message && entry.window == window; };
    }

    // Its address is what counts: a value that is not null and that the tests can recognise in the
    // user data. The number itself is not read.
    int creationParameter = 0;
    WindowThread thread;
    // The other client: its X connection is separate from the one the window was made on.
    InputDriver input;
    HWND window = nullptr;
};

// The order is compared as a whole, so one message more or less during creation fails the test.
TEST_F(X11WindowTest, CreationTellsSizesBeforeAndAfterCreateThenSizeAndMove)
{
    ASSERT_NE(open(false), nullptr);
    // Read without waiting, as these messages are sent before createWindowEx returns.
    std::vector<Logged> log = windowLog.snapshot();
    std::vector<UINT> order;
    for (const Logged& entry : log)
        order.push_back(entry.message);
    ASSERT_EQ(order, (std::vector<UINT>{WM_GETMINMAXINFO, WM_CREATE, WM_GETMINMAXINFO, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(log[0].userData, 0) << "the first WM_GETMINMAXINFO comes before WM_CREATE";
    EXPECT_EQ(log[2].userData, reinterpret_cast<LONG_PTR>(&creationParameter));
    EXPECT_EQ(GET_X_LPARAM(log[3].lParam), 600);
    EXPECT_EQ(GET_Y_LPARAM(log[3].lParam), 500);
    for (const Logged& entry : log)
        EXPECT_EQ(entry.thread, thread.threadId());

    RECT client{};
    ASSERT_TRUE(getClientRect(window, &client));
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 500);

    // The hints are read back from the server. A minimum of 256 can only come from the second
    // WM_GETMINMAXINFO, since the procedure left the first one alone.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x11Display(input), x11::nativeWindow(window), &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 256);
    EXPECT_EQ(hints.min_height, 256);
    EXPECT_EQ(hints.max_width, 4096);
}

TEST_F(X11WindowTest, ShowingPaintsTheWholeClientArea)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // A starting value, as Logged needs one; the loop replaces it with the first paint. Later
    // paints may cover less than the whole area.
    Logged paint = windowLog.snapshot().back();
    for (const Logged& entry : windowLog.snapshot()) {
        if (entry.message == WM_PAINT) {
            paint = entry;
            break;
        }
    }
    EXPECT_EQ(paint.paint.left, 0);
    EXPECT_EQ(paint.paint.top, 0);
    EXPECT_EQ(paint.paint.right, 600);
    EXPECT_EQ(paint.paint.bottom, 500);
    EXPECT_EQ(paint.thread, thread.threadId());
}

TEST_F(X11WindowTest, InvalidationsBeforeThePaintBecomeOnePaintOfTheirUnion)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // Let the exposure of the mapping arrive and be painted.
    std::this_thread::sleep_for(300ms);
    windowLog.clear();
    // Both invalidations are made in one call on the owner's thread, which cannot get back to its
    // messages and paint between them.
    thread.call([this] {
        RECT a{10, 20, 30, 40};
        RECT b{100, 5, 120, 25};
        invalidateRect(window, &a, FALSE);
        return invalidateRect(window, &b, FALSE);
    });
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // Leaves time for a second paint to show up before they are counted.
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(windowLog.count(WM_PAINT, window), 1u);
    // The union takes the smaller left and top and the larger right and bottom: 10 of 10 and 100,
    // 5 of 20 and 5, 120 of 30 and 120, 40 of 40 and 25.
    RECT area = windowLog.snapshot().front().paint;
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.top, 5);
    EXPECT_EQ(area.right, 120);
    EXPECT_EQ(area.bottom, 40);
}

TEST_F(X11WindowTest, InvalidationFromAnotherThreadPaintsOnTheOwnerThread)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
    // The paints caused by showing the window should be over by now, or one of them could answer
    // for the first invalidation below.
    std::this_thread::sleep_for(300ms);
    windowLog.clear();
    // Each round waits for its own paint before the next starts, so the owner has to be woken 20
    // times. A missed wake-up shows as a wait that times out.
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

TEST_F(X11WindowTest, SetWindowPosFromAnotherThreadRunsOnTheOwnerAndReportsAtOnce)
{
    ASSERT_NE(open(), nullptr);
    windowLog.clear();
    // Called on the test's thread, not through thread.call, so the library itself has to bring the
    // work to the owner.
    ASSERT_TRUE(setWindowPos(window, nullptr, 0, 0, 700, 450, SWP_NOMOVE | SWP_NOZORDER));
    // A plain snapshot without a wait: WM_SIZE must already be there.
    std::vector<Logged> log = windowLog.snapshot();
    auto size = std::find_if(log.begin(), log.end(), [](const Logged& e) { return e.message == WM_SIZE; });
    ASSERT_NE(size, log.end()) << "WM_SIZE comes before setWindowPos returns";
    EXPECT_EQ(size->thread, thread.threadId());
    EXPECT_EQ(GET_X_LPARAM(size->lParam), 700);
    EXPECT_EQ(GET_Y_LPARAM(size->lParam), 450);
    EXPECT_EQ(windowLog.count(WM_MOVE), 0u);

    RECT bounds{};
    ASSERT_TRUE(getWindowRect(window, &bounds));
    EXPECT_EQ(bounds.right - bounds.left, 700);
    EXPECT_EQ(bounds.bottom - bounds.top, 450);
    XSync(x11Display(input), False);
    // XSync settles only this connection's requests. The window's resize goes over another one, so
    // the server is polled until it has the new size.
    EXPECT_TRUE(waitUntil([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x11Display(input), x11::nativeWindow(window), &attributes);
        return attributes.width == 700 && attributes.height == 450;
    }));
    // The server's confirmation of our own change reports nothing a second time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(windowLog.count(WM_SIZE), 1u);
}

TEST_F(X11WindowTest, ResizeByAnotherClientArrivesAsSize)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    windowLog.clear();
    // Sent on the other client's connection, so the window's owner learns of it only through the
    // server's event.
    XResizeWindow(x11Display(input), x11::nativeWindow(window), 640, 480);
    XSync(x11Display(input), False);
    ASSERT_TRUE(windowLog.waitFor([this](const Logged& e) {
        // Waits for the width alone; the height is checked through getClientRect, which must agree
        // with the message.
        return e.message == WM_SIZE && e.window == window && GET_X_LPARAM(e.lParam) == 640;
    }));
    RECT client{};
    getClientRect(window, &client);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(X11WindowTest, DeleteRequestGivesCloseWithoutDestroying)
{
    ASSERT_NE(open(), nullptr);
    input.requestClose(window);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    // Gives a wrong destruction time to happen before the handle is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(isWindow(window));
    EXPECT_EQ(windowLog.count(WM_DESTROY), 0u);

    // Set before the second request, as the procedure reads it when WM_CLOSE arrives.
    closeByDefault = true;
    input.requestClose(window);
    ASSERT_TRUE(windowLog.waitFor(is(WM_DESTROY, window)));
    // WM_DESTROY is logged while the window is still being destroyed, so the handle may stay valid
    // a moment longer.
    EXPECT_TRUE(waitUntil([&] { return !isWindow(window); }));
    window = nullptr;
}

// Destroying the parent must end the child's handle as well. The calls on stale handles are made
// from the test's thread and have to fail at once, with no window left to answer them.
TEST_F(X11WindowTest, DestroyedHandleIsStaleEverywhere)
{
    ASSERT_NE(open(), nullptr);
    HWND child = thread.call([this] {
        return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, window, nullptr, nullptr,
                              nullptr);
    });
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    // Parent first, then the child.
    std::vector<HWND> destroyed;
    for (const Logged& entry : windowLog.snapshot()) {
        if (entry.message == WM_DESTROY)
            destroyed.push_back(entry.window);
    }
    EXPECT_EQ(destroyed, (std::vector<HWND>{window, child}));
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

// Another client destroys the window without a close request: its owner is asked to close it, nothing
// more is painted on it, and the handle stays until the owner destroys it.
TEST_F(X11WindowTest, DestroyedByAnotherClientGivesCloseAndNoMorePaints)
{
    ASSERT_NE(open(), nullptr);
    HWND child = thread.call([this] {
        return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, window, nullptr, nullptr,
                              nullptr);
    });
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(input.waitViewable(window));
    windowLog.clear();
    XDestroyWindow(x11Display(input), x11::nativeWindow(window));
    XSync(x11Display(input), False);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    // The X server destroys the child's window along with its parent, but only the top-level
    // window is asked to close.
    EXPECT_EQ(windowLog.count(WM_CLOSE, child), 0u);
    EXPECT_TRUE(isWindow(window));
    windowLog.clear();
    // The handles still name windows, so invalidating succeeds, though no paint may follow.
    EXPECT_TRUE(invalidateRect(window, nullptr, TRUE));
    EXPECT_TRUE(invalidateRect(child, nullptr, TRUE));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(windowLog.count(WM_PAINT), 0u);
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    // One WM_DESTROY for the window and one for the child.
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
    // XKillClient closes the connection of whichever client created the given window, here the one
    // of the window's thread.
    XKillClient(x11Display(input), x11::nativeWindow(window));
    XSync(x11Display(input), False);
    ASSERT_TRUE(windowLog.waitFor(is(WM_CLOSE, window)));
    windowLog.clear();
    EXPECT_TRUE(invalidateRect(window, nullptr, TRUE));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(windowLog.count(WM_PAINT), 0u);
    ASSERT_TRUE(thread.call([this] { return destroyWindow(window); }));
    window = nullptr;
    // Same thread, second window: being viewable shows that requests reach the server again, and
    // the paint that the window's messages come back.
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(input.waitViewable(window));
    EXPECT_TRUE(windowLog.waitFor(is(WM_PAINT, window)));
}

LRESULT replacementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The previous procedure, kept so the replacement can pass messages on. It is a global because a
// window procedure receives nothing but its message.
WNDPROC replaced = nullptr;
// Counted on the window's thread and read on the test's, hence atomic.
std::atomic<int> replacementCalls{0};

LRESULT replacementProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 5)
        ++replacementCalls;
    return callWindowProc(replaced, window, message, wParam, lParam);
}

TEST_F(X11WindowTest, ReplacedProcedureGetsMessagesAndCanCallThePrevious)
{
    ASSERT_NE(open(), nullptr);
    // Replacing and storing happen in one call on the window's thread, so no message is dispatched
    // to the replacement while replaced is still null.
    thread.call([this] {
        replaced = reinterpret_cast<WNDPROC>(
            setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&replacementProcedure)));
        return 0;
    });
    EXPECT_EQ(replaced, &recordingProcedure);
    windowLog.clear();
    thread.call([this] { return sendMessage(window, WM_USER + 5, 1, 2); });
    EXPECT_EQ(replacementCalls.load(), 1);
    // The same message is in the log once, so the replacement passed it on to the recording
    // procedure.
    EXPECT_EQ(windowLog.count(WM_USER + 5, window), 1u);
}

TEST_F(X11WindowTest, ChildWindowsPlaceInTheirParentAndKeepTheirText)
{
    ASSERT_NE(open(), nullptr);
    HWND child = thread.call([this] {
        return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 30, 40, 200, 100, window, nullptr, nullptr,
                              nullptr);
    });
    ASSERT_NE(child, nullptr);
    POINT origin{0, 0};
    ASSERT_TRUE(clientToScreen(child, &origin));
    POINT parentOrigin{0, 0};
    clientToScreen(window, &parentOrigin);
    // Only the difference is compared, as the parent was placed by CW_USEDEFAULT and its position
    // is not known beforehand.
    EXPECT_EQ(origin.x - parentOrigin.x, 30);
    EXPECT_EQ(origin.y - parentOrigin.y, 40);
    char text[16];
    // The length leaves out the terminating null: 4 for "view".
    EXPECT_EQ(getWindowText(child, text, sizeof text), 4);
    EXPECT_STREQ(text, "view");
    EXPECT_EQ(windowFromDC(getDC(child)), child);

    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Asks the server whether the child is an X window directly inside its parent's. The list of
    // children is not needed, but Xlib allocates it and the caller has to free it.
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
    // Characters above U+00FF become one question mark each in WM_NAME, however many bytes they
    // take in UTF-8. U+00E9 fits Latin-1 as the single byte E9. A lone E9 at the end is not valid
    // UTF-8, as it would need two more bytes, so the last title is read as Latin-1 and sent out
    // converted.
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
        // The result of the wait is not checked; comparing again here prints both strings when
        // they differ.
        EXPECT_EQ(x11Property(input, window, "_NET_WM_NAME", "UTF8_STRING"), c.utf8);
        EXPECT_EQ(x11Property(input, window, "WM_NAME", "STRING"), c.latin1);
        char text[64] = {};
        // Counted in bytes, not characters: the second title has 11 characters but 14 bytes.
        EXPECT_EQ(getWindowText(window, text, sizeof text), static_cast<int>(c.title.size()));
        EXPECT_EQ(std::string(text), c.title) << "the window keeps the bytes it was given";
    }
}

} // namespace
} // namespace tessera::platform::test
