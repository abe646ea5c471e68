// What every window back end keeps of pixel formats and GL contexts, through the platform API and the input
// driver only: the same cases run on X11 (GLX), headless (EGL) and Win32 (WGL).
#include "GlContextFixture.h"

#include "support/GlWindow.h"

#include <platform/Display.h>

#include <string>

namespace tessera::platform::test {
namespace {

using namespace std::chrono_literals;
using namespace tessera::test;

using GlContextContractTest = GlContextTest;

TEST_F(GlContextContractTest, ChosenFormatMeetsTheRequestAndIsSetOnce)
{
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    int format = thread.call([&] { return choosePixelFormat(dc, &wanted); });
    ASSERT_GT(format, 0);
    PIXELFORMATDESCRIPTOR actual{};
    ASSERT_GE(describePixelFormat(dc, format, sizeof actual, &actual), format);
    EXPECT_TRUE(actual.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_TRUE(actual.dwFlags & PFD_SUPPORT_OPENGL);
    EXPECT_FALSE(actual.dwFlags & PFD_NEED_PALETTE);
    EXPECT_EQ(actual.cColorBits, 24);
    EXPECT_EQ(actual.cAlphaBits, 8);
    EXPECT_GE(actual.cDepthBits, 24);
    EXPECT_EQ(actual.cStencilBits, 8);

    ASSERT_TRUE(thread.call([&] { return setPixelFormat(dc, format, &wanted); }));
    EXPECT_EQ(getPixelFormat(dc), format);
    EXPECT_EQ(windowFromDC(dc), child) << "the handle survives a new visual";
    int other = format == 1 ? 2 : 1;
    EXPECT_FALSE(thread.call([&] { return setPixelFormat(dc, other, &wanted); }));
    EXPECT_TRUE(thread.call([&] { return setPixelFormat(dc, format, &wanted); }));
}

TEST_F(GlContextContractTest, RequestsNoFormatMeetsFindNothing)
{
    PIXELFORMATDESCRIPTOR tooMuchStencil = glRequest(24, 8, 24, 64);
    EXPECT_EQ(thread.call([&] { return choosePixelFormat(dc, &tooMuchStencil); }), 0);
    PIXELFORMATDESCRIPTOR indexed = glRequest(8, 0, 0, 0);
    indexed.iPixelType = PFD_TYPE_COLORINDEX;
    EXPECT_EQ(thread.call([&] { return choosePixelFormat(dc, &indexed); }), 0);
    // Colour bits are matched as closely as the display allows, not refused.
    PIXELFORMATDESCRIPTOR deep = glRequest(32, 0, 0, 0);
    EXPECT_GT(thread.call([&] { return choosePixelFormat(dc, &deep); }), 0);
}

TEST_F(GlContextContractTest, ContextDrawsIntoTheWindowAndSwaps)
{
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    HGLRC context = thread.call([&] {
        setPixelFormat(dc, choosePixelFormat(dc, &wanted), &wanted);
        return createContext(dc);
    });
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(input.waitViewable(child));
    bool drawn = thread.call([&] {
        if (!makeCurrent(dc, context) || getCurrentContext() != context || getCurrentDC() != dc)
            return false;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return swapBuffers(dc) == TRUE;
    });
    ASSERT_TRUE(drawn);
    if (std::string why = input.glChildPixelsUnreadable(); why.empty()) {
        EXPECT_TRUE(waitUntil([&] { return input.pixel(child, 30, 20) == 0x00FF00; }))
            << std::hex << input.pixel(child, 30, 20);
    }

    // Current on the window thread: another thread may not take it.
    EXPECT_FALSE(makeCurrent(dc, context));
    EXPECT_EQ(getCurrentContext(), nullptr);
    // Once let go there, this thread can make it current, and knows it.
    thread.call([] { return makeCurrent(nullptr, nullptr); });
    ASSERT_TRUE(makeCurrent(dc, context));
    EXPECT_EQ(getCurrentContext(), context);
    EXPECT_TRUE(makeCurrent(nullptr, nullptr));
    EXPECT_TRUE(thread.call([&] { return deleteContext(context); }));
    EXPECT_FALSE(makeCurrent(dc, context)) << "a deleted context is stale";
}

TEST_F(GlContextContractTest, ContextNeedsAWindowWithItsFormat)
{
    EXPECT_EQ(thread.call([&] { return createContext(dc); }), nullptr) << "no pixel format yet";
    PIXELFORMATDESCRIPTOR wanted = glRequest(24, 8, 24, 8);
    HGLRC context = thread.call([&] {
        setPixelFormat(dc, choosePixelFormat(dc, &wanted), &wanted);
        return createContext(dc);
    });
    ASSERT_NE(context, nullptr);
    HDC other = getDC(window);
    EXPECT_FALSE(thread.call([&] { return makeCurrent(other, context); })) << "the top-level window has no format";
    EXPECT_EQ(thread.call([] { return getCurrentContext(); }), nullptr);
    thread.call([&] { return destroyWindow(child); });
    EXPECT_FALSE(thread.call([&] { return makeCurrent(dc, context); })) << "the window is gone";
    EXPECT_TRUE(thread.call([&] { return deleteContext(context); }));
}

// Windows on threads of their own, one after the other (on X11 each thread's connection closed before the
// next opens, the formats asked of the server once per process), get contexts with exactly the bits of
// the format they chose, and draw.
TEST(GlFormatsContractTest, WindowThreadsOneAfterAnotherGetContextsOfTheFormatsTheyChose)
{
    struct Case {
        int colour, alpha, depth, stencil;
    };
    const Case cases[] = {{24, 8, 24, 8}, {24, 0, 16, 0}, {24, 8, 0, 0}, {24, 0, 24, 8}, {24, 8, 24, 8}};
    struct Seen {
        bool drawn = false;
        PIXELFORMATDESCRIPTOR described{};
        GLint alpha = -1, depth = -1, stencil = -1;
        GLboolean doubleBuffered = GL_FALSE;
        unsigned char pixel[4] = {};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.colour << "/" << c.alpha << "/" << c.depth << "/"
                                        << c.stencil);
        WindowThread thread;
        Seen seen = thread.call([&] {
            Seen s;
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
        EXPECT_GE(seen.described.cDepthBits, c.depth);
        EXPECT_GE(seen.described.cStencilBits, c.stencil);
        // The headless back end's off-screen buffer is a single one in GL's terms; a swap still shows the
        // frame drawn.
        if (std::string(chosenDisplay()) != "headless") {
            EXPECT_EQ(seen.doubleBuffered, GL_TRUE);
        }
        EXPECT_EQ(seen.pixel[0], 255);
        EXPECT_EQ(seen.pixel[1], 0);
        EXPECT_EQ(seen.pixel[2], 255);
    }
}

} // namespace
} // namespace tessera::platform::test
