/*
 * Checks pixel formats and OpenGL contexts against a real X display, from the choice of a format
 * to drawn pixels. The fixture keeps a top-level window and a child on a separate window thread,
 * and the tests send most window and context calls there through thread.call, while pixels and X
 * attributes are read from the test thread. Every path has the same order: choose a format, set it
 * on the device context, create a context, make it current, draw and swap. The last test leaves
 * the fixture aside and repeats that path on a fresh window thread for each request.
 */
#include "support/GlWindow.h"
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

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>

#include <GL/gl.h>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

constexpr const char* className = "tessera::test::glx";

class GlxContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static initialiser runs once per process, although the fixture is built anew for
        // each test, so later tests reuse the class that is already registered.
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            // With its own device context, a window gives the same HDC on every getDC. The tests
            // keep dc for their whole run and compare it with a later getDC(child).
            windowClass.style = CS_OWNDC;
            windowClass.lpfnWndProc = &plainProcedure;
            windowClass.lpszClassName = className;
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        window = thread.call([] {
            HWND top =
                createWindowEx(0, className, "gl", WS_CAPTION, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
            showWindow(top, SW_SHOW);
            return top;
        });
        ASSERT_NE(window, nullptr);
        child = thread.call([this] {
            // Later checks depend on this geometry: x 10 and width 64 must survive a change of
            // visual, and the pixel at 30, 20 must lie inside the 64 by 48 area.
            return createWindowEx(0, className, "view", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, window, nullptr, nullptr,
                                  nullptr);
        });
        dc = getDC(child);
    }

    void TearDown() override
    {
        // Destroying the top-level window takes the child with it, so the child needs no call of
        // its own, and a test may destroy it earlier.
        thread.call([this] { return destroyWindow(window); });
    }

    WindowThread thread;
    InputDriver input;
    HWND window = nullptr;
    HWND child = nullptr;
    HDC dc = nullptr;
};

TEST_F(GlxContextTest, ChosenFormatMeetsTheRequestAndIsSetOnce)
{
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    int format = thread.call([&] { return choosePixelFormat(dc, &wanted); });
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR actual{};
    // The return value is the number of formats, and indexes start at 1, so a count of at least
    // format means the chosen index is in range.
    ASSERT_GE(describePixelFormat(dc, format, sizeof actual, &actual), format);
    EXPECT_TRUE(actual.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(actual.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_FALSE(actual.dwFlags & PFD_NEED_PALETTE);
    EXPECT_EQ(actual.cColorBits, 24);
    EXPECT_EQ(actual.cAlphaBits, 8);
    // Depth is a lower bound here, while colour, alpha and stencil must match exactly. A 32-bit
    // depth buffer would pass for the requested 24.
    EXPECT_GE(actual.cDepthBits, 24);
    EXPECT_EQ(actual.cStencilBits, 8);

    ASSERT_TRUE(thread.call([&] { return setPixelFormat(dc, format, &wanted); }));
    EXPECT_EQ(getPixelFormat(dc), format);
    EXPECT_EQ(windowFromDC(dc), child) << "the handle survives a new visual";
    // Any index other than the one in use will do: 2 if the format is 1, otherwise 1.
    int other = format == 1 ? 2 : 1;
    EXPECT_FALSE(thread.call([&] { return setPixelFormat(dc, other, &wanted); }));
    // Setting the same format again succeeds; only a change to a different one is refused.
    EXPECT_TRUE(thread.call([&] { return setPixelFormat(dc, format, &wanted); }));
}

VisualID visualOf(Display* display, unsigned long window)
{
    // Zeroed first, so a query that fills in nothing leaves visual null and the function returns 0
    // instead of reading an indeterminate pointer.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.visual ? XVisualIDFromVisual(attributes.visual) : 0;
}

TEST_F(GlxContextTest, FormatOfAnotherVisualRecreatesTheWindowUnderItsHandle)
{
    // Only a buffer for the call below, which is made for the format count it returns.
    PIXELFORMATDESCRIPTOR any = glRequest(0, 0, 0, 0);
    int count = describePixelFormat(dc, 1, sizeof any, &any);
    ASSERT_GT(count, 0);
    VisualID original = visualOf(x11Display(input), x11::nativeWindow(child));
    int format = 0;
    // Looks for the first format that makes a window change its native X window. Each candidate
    // gets a new probe window, because a window that already has a format refuses a different one.
    // The loop ends at the first hit, or with format still 0 if no candidate causes a change.
    for (int candidate = 1; candidate <= count && !format; ++candidate) {
        HWND probe = thread.call([this] {
            return createWindowEx(0, className, "probe", WS_CHILD, 0, 0, 8, 8, window, nullptr, nullptr, nullptr);
        });
        unsigned long before = x11::nativeWindow(probe);
        thread.call([&] { return setPixelFormat(getDC(probe), candidate, nullptr); });
        if (x11::nativeWindow(probe) != before)
            format = candidate;
        thread.call([&] { return destroyWindow(probe); });
    }
    ASSERT_NE(format, 0) << "the display is expected to offer formats on more than one visual";

    // Taken before the format is set, since afterwards the handle leads only to the new native
    // window.
    unsigned long before = x11::nativeWindow(child);
    ASSERT_TRUE(thread.call([&] { return setPixelFormat(dc, format, nullptr); }));
    unsigned long after = x11::nativeWindow(child);
    EXPECT_NE(after, before);
    EXPECT_NE(visualOf(x11Display(input), after), original);
    EXPECT_EQ(getDC(child), dc);
    EXPECT_EQ(getPixelFormat(dc), format);
    XWindowAttributes gone{};
    // XSync covers only the requests of this connection, so the check below still polls until the
    // server no longer knows the old window.
    XSync(x11Display(input), False);
    EXPECT_TRUE(waitUntil([&] { return !XGetWindowAttributes(x11Display(input), before, &gone); }))
        << "the window of the old visual is destroyed";

    // The new window is still the parent's child, at its place, shown.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    // Only parent is of interest, but Xlib also allocates the child list, which the caller has to
    // free when it is not null.
    ASSERT_TRUE(XQueryTree(x11Display(input), x11::nativeWindow(child), &root, &parent, &children, &childCount));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, x11::nativeWindow(window));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x11Display(input), x11::nativeWindow(child), &attributes));
    // X reports the position relative to the parent window, so 10 is the value passed at creation,
    // wherever the top-level window stands on the screen.
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.width, 64);
    EXPECT_TRUE(input.waitViewable(child));
}

TEST_F(GlxContextTest, RequestsNoFormatMeetsFindNothing)
{
    // Stencil bits are a minimum that has to be met: with no format offering 64, the answer is 0,
    // which is not a valid index.
    PIXELFORMATDESCRIPTOR tooMuchStencil = glRequest(24, 8, 24, 64);
    EXPECT_EQ(thread.call([&] { return choosePixelFormat(dc, &tooMuchStencil); }), 0);
    PIXELFORMATDESCRIPTOR indexed = glRequest(8, 0, 0, 0);
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(thread.call([&] { return choosePixelFormat(dc, &indexed); }), 0);
    // Colour bits are matched as closely as the display allows, not refused.
    PIXELFORMATDESCRIPTOR deep = glRequest(32, 0, 0, 0);
    EXPECT_GT(thread.call([&] { return choosePixelFormat(dc, &deep); }), 0);
}

TEST_F(GlxContextTest, ContextDrawsIntoTheWindowAndSwaps)
{
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    HGLRC context = thread.call([&] {
        setPixelFormat(dc, choosePixelFormat(dc, &wanted), &wanted);
        return createContext(dc);
    });
    ASSERT_NE(context, nullptr);
    // X keeps no output for a window that is not viewable, so drawing has to wait for this.
    ASSERT_TRUE(input.waitViewable(child));
    bool drawn = thread.call([&] {
        // The current context belongs to the calling thread, so it must be queried inside the same
        // call that made it current.
        if (!makeCurrent(dc, context) || getCurrentContext() != context || getCurrentDC() != dc)
            return false;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return swapBuffers(dc) == TRUE;
    });
    ASSERT_TRUE(drawn);
    // The swap may reach the screen later than the call returns, hence the polling. Clearing to
    // red 0, green 1, blue 0 gives 0x00FF00.
    EXPECT_TRUE(waitUntil([&] { return input.pixel(child, 30, 20) == 0x00FF00; }))
        << std::hex << input.pixel(child, 30, 20);

    // Current on the window thread: another thread may not take it.
    EXPECT_FALSE(makeCurrent(dc, context));
    EXPECT_EQ(getCurrentContext(), nullptr);
    // Once let go there, this thread can make it current, and knows it.
    thread.call([] { return makeCurrent(nullptr, nullptr); });
    ASSERT_TRUE(makeCurrent(dc, context));
    EXPECT_EQ(getCurrentContext(), context);
    // Released here before the window thread deletes it, so the context is current on no thread at
    // that point.
    EXPECT_TRUE(makeCurrent(nullptr, nullptr));
    EXPECT_TRUE(thread.call([&] { return deleteContext(context); }));
    EXPECT_FALSE(makeCurrent(dc, context)) << "a deleted context is stale";
}

TEST_F(GlxContextTest, ContextNeedsAWindowWithItsFormat)
{
    EXPECT_EQ(thread.call([&] { return createContext(dc); }), nullptr) << "no pixel format yet";
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    HGLRC context = thread.call([&] {
        setPixelFormat(dc, choosePixelFormat(dc, &wanted), &wanted);
        return createContext(dc);
    });
    ASSERT_NE(context, nullptr);
    // Only the child was given a pixel format, so this device context has none to match the
    // context's.
    HDC other = getDC(window);
    EXPECT_FALSE(thread.call([&] { return makeCurrent(other, context); })) << "the top-level window has no format";
    EXPECT_EQ(thread.call([] { return getCurrentContext(); }), nullptr);
    thread.call([&] { return destroyWindow(child); });
    EXPECT_FALSE(thread.call([&] { return makeCurrent(dc, context); })) << "the window is gone";
    // The context outlives its window and still has to be deleted explicitly.
    EXPECT_TRUE(thread.call([&] { return deleteContext(context); }));
}

// The formats are asked of the server once per process and shared by the connection of every window
// thread: windows on threads of their own, one after the other (each thread's connection closed before
// the next opens), get contexts with exactly the bits of the format they chose, and draw.
TEST(GlxFormatsTest, WindowThreadsOneAfterAnotherGetContextsOfTheFormatsTheyChose)
{
    struct Case {
        int colour, alpha, depth, stencil;
    };
    // The last case repeats the first, so a format already used on an earlier connection is asked
    // for again on a later one.
    const Case cases[] = {{24, 8, 24, 8}, {24, 0, 16, 0}, {24, 8, 0, 0}, {24, 0, 24, 8}, {24, 8, 24, 8}};
    struct Seen {
        // The defaults count as failure: drawn stays false on an early return, and -1 can never
        // equal an unsigned bit count from the descriptor.
        bool drawn = false;
        PIXELFORMATDESCRIPTOR described{};
        GLint alpha = -1, depth = -1, stencil = -1;
        GLboolean doubleBuffered = GL_FALSE;
        unsigned char pixel[4] = {};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.colour << "/" << c.alpha << "/" << c.depth << "/"
                                        << c.stencil);
        // Scoped to one pass of the loop, so this thread is finished before the next pass starts
        // another.
        WindowThread thread;
        Seen seen = thread.call([&] {
            Seen s;
            // Lives inside the call, so the window is both created and destroyed on its own
            // thread, after the context has been deleted.
            GlWindow window(32, 32, glRequest(c.colour, c.alpha, c.depth, c.stencil));
            if (!window.ready())
                return s;
            describePixelFormat(window.deviceContext, getPixelFormat(window.deviceContext), sizeof s.described,
                                &s.described);
            HGLRC context = createContext(window.deviceContext);
            if (!context)
                return s;
            if (makeCurrent(window.deviceContext, context)) {
                glGetIntegerv(GL_ALPHA_BITS, &s.alpha);
                glGetIntegerv(GL_DEPTH_BITS, &s.depth);
                glGetIntegerv(GL_STENCIL_BITS, &s.stencil);
                glGetBooleanv(GL_DOUBLEBUFFER, &s.doubleBuffered);
                glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                // Read before the swap, because the back buffer's content is undefined afterwards.
                // The magenta clear gives 255, 0, 255.
                glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, s.pixel);
                s.drawn = swapBuffers(window.deviceContext) == TRUE;
                makeCurrent(nullptr, nullptr);
            }
            deleteContext(context);
            return s;
        });
        ASSERT_TRUE(seen.drawn);
        EXPECT_EQ(seen.alpha, seen.described.cAlphaBits);
        EXPECT_EQ(seen.depth, seen.described.cDepthBits);
        EXPECT_EQ(seen.stencil, seen.described.cStencilBits);
        // Requests are minimums: a request for 16 depth bits may get a 24-bit format, as long as
        // the context agrees with the description.
        EXPECT_GE(seen.described.cDepthBits, c.depth);
        EXPECT_GE(seen.described.cStencilBits, c.stencil);
        EXPECT_EQ(seen.doubleBuffered, GL_TRUE);
        EXPECT_EQ(seen.pixel[0], 255);
        EXPECT_EQ(seen.pixel[1], 0);
        EXPECT_EQ(seen.pixel[2], 255);
    }
}

} // namespace
} // namespace tessera::platform::test
