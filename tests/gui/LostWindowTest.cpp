// A window destroyed under its current GL context, as another client may do at any moment (on Windows,
// where only the window's own thread can, by that thread): the driver's errors that follow belong to the
// lost window, and the checked call of debug builds lets them pass instead of ending the process. With the
// window there, the same error still ends it (ContextTest).
#include "support/GlWindow.h"
#include "support/InputDriver.h"
#include "support/Watchdog.h"

#include <tessera/graphics3d/GlSupport.h>

#include <platform/GlContext.h>
#include <platform/Window.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/x11/X11Display.h"

#include <platform/x11/X11Native.h>

// After the test framework, whose templates the X macros would break.
#include <X11/Xlib.h>
#endif

namespace tessera::test {
namespace {

using namespace std::chrono_literals;

void destroyUnderTheContext(InputDriver& input, platform::HWND window)
{
#ifdef _WIN32
    (void)input;
    platform::destroyWindow(window);
#else
    XDestroyWindow(x11Display(input), platform::x11::nativeWindow(window));
    XSync(x11Display(input), False);
#endif
}

TEST(LostWindowTest, CheckedCallsLetTheErrorsOfALostWindowPass)
{
    Watchdog watchdog{60s};
    InputDriver input;
#ifndef _WIN32
    if (!x11Display(input))
        GTEST_SKIP() << "no other program reaches the windows of the headless back end";
#endif
    GlWindow glWindow(64, 64);
    ASSERT_TRUE(glWindow.ready());
    ASSERT_TRUE(input.waitViewable(glWindow.window));
    platform::HGLRC gl = platform::createContext(glWindow.deviceContext);
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(platform::makeCurrent(glWindow.deviceContext, gl));
    EXPECT_FALSE(platform::isCurrentDrawableLost());

    destroyUnderTheContext(input, glWindow.window);
    EXPECT_TRUE(platform::isCurrentDrawableLost());
    // A frame's worth of calls as the demo makes them, the checked ones among them; then an error of
    // the call itself.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL_CHECK(glEnable(GL_CULL_FACE));
    GL_CHECK(glCullFace(GL_BACK));
    glFinish();
    GL_CHECK(glEnable(0x7FFF));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the check drains what it let pass";

    platform::makeCurrent(nullptr, nullptr);
    EXPECT_FALSE(platform::isCurrentDrawableLost()) << "no context is current";
    platform::deleteContext(gl);
}

} // namespace
} // namespace tessera::test
