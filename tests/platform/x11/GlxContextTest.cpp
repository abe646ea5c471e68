// What only the GLX side has: X visuals, which X fixes when a window is created.
#include "../contract/GlContextFixture.h"

#include "support/GlWindow.h"
#include "support/x11/X11Display.h"

#include <platform/x11/X11Native.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessera::platform::test {
namespace {

using namespace tessera::test;

// Checks that choosing a pixel format on another X visual replaces the X window beneath a child
// window while its handle and device context stay the same. The fixture skips the test off X11,
// before the shared GL setup runs. The test first looks for a suitable format on throwaway
// windows, then applies it to the fixture's child and asks the server about the old and new X
// windows.
class GlxContextTest : public GlContextTest {
protected:
    void SetUp() override
    {
        if (!x11Display(input))
            GTEST_SKIP() << X11_ONLY;
        GlContextTest::SetUp();
    }
};

// Gives 0 when the server reports no attributes: the struct starts zeroed, so its visual stays
// null.
VisualID visualOf(Display* display, unsigned long window)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.visual ? XVisualIDFromVisual(attributes.visual) : 0;
}

TEST_F(GlxContextTest, FormatOfAnotherVisualRecreatesTheWindowUnderItsHandle)
{
    PIXELFORMATDESCRIPTOR any = glRequest(0, 0, 0, 0);
    int count = describePixelFormat(dc, 1, sizeof any, &any);
    ASSERT_GT(count, 0);
    VisualID original = visualOf(x11Display(input), x11::nativeWindow(child));
    int format = 0;
    // Formats count from 1. Each candidate gets a fresh probe, so the child itself has no format
    // set before the real check. A changed X window id shows that the format needed another
    // visual; that ends the search, after the probe is destroyed.
    for (int candidate = 1; candidate <= count && !format; ++candidate) {
        HWND probe = thread.call([this] {
            return createWindowEx(0, glClass, "probe", WS_CHILD, 0, 0, 8, 8, window, nullptr, nullptr, nullptr);
        });
        unsigned long before = x11::nativeWindow(probe);
        thread.call([&] { return setPixelFormat(getDC(probe), candidate, nullptr); });
        if (x11::nativeWindow(probe) != before)
            format = candidate;
        thread.call([&] { return destroyWindow(probe); });
    }
    ASSERT_NE(format, 0) << "the display is expected to offer formats on more than one visual";

    unsigned long before = x11::nativeWindow(child);
    ASSERT_TRUE(thread.call([&] { return setPixelFormat(dc, format, nullptr); }));
    unsigned long after = x11::nativeWindow(child);
    EXPECT_NE(after, before);
    EXPECT_NE(visualOf(x11Display(input), after), original);
    EXPECT_EQ(getDC(child), dc);
    EXPECT_EQ(getPixelFormat(dc), format);
    XWindowAttributes gone{};
    XSync(x11Display(input), False);
    // XSync orders only this connection's requests, and the window is destroyed through another
    // one, so the result is polled for.
    EXPECT_TRUE(waitUntil([&] { return !XGetWindowAttributes(x11Display(input), before, &gone); }))
        << "the window of the old visual is destroyed";

    // The new window is still the parent's child, at its place, shown.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    ASSERT_TRUE(XQueryTree(x11Display(input), x11::nativeWindow(child), &root, &parent, &children, &childCount));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, x11::nativeWindow(window));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(x11Display(input), x11::nativeWindow(child), &attributes));
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.width, 64);
    EXPECT_TRUE(input.waitViewable(child));
}

} // namespace
} // namespace tessera::platform::test
