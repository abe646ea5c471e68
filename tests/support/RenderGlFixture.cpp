/*
 * Keeps one window in static members for the tests to share, while SetUp and TearDown bracket each
 * test with a GL context of its own.
 */
#include "RenderGlFixture.h"

namespace platform = tessera::platform;

void RenderGlFixture::SetUpTestSuite()
{
    if (ready)
        return;
    // GoogleTest calls this for each suite using the fixture; the static keeps later calls on the
    // same window, even after a failed first try.
    static tessera::test::GlWindow surface(WIDTH, HEIGHT);
    window = surface.window;
    deviceContext = surface.deviceContext;
    ready = surface.ready();
}

platform::HGLRC RenderGlFixture::createGlContext()
{
    return platform::createContext(deviceContext);
}

void RenderGlFixture::deleteGlContext(platform::HGLRC glContext)
{
    tessera::graphics3d::Context::forget(glContext);
    platform::deleteContext(glContext);
}

void RenderGlFixture::SetUp()
{
    ASSERT_TRUE(ready) << "no window with a GL pixel format (DISPLAY unset or no Xvfb?)";
    gl = createGlContext();
    ASSERT_NE(gl, nullptr);
    ASSERT_TRUE(platform::makeCurrent(deviceContext, gl));
    context = tessera::graphics3d::Context::current();
    ASSERT_NE(context, nullptr);
    tessera::graphics3d::GlSupport::clearErrors();
}

void RenderGlFixture::TearDown()
{
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
    // TearDown also runs after a failed assertion in SetUp, so gl may still be null.
    platform::makeCurrent(nullptr, nullptr);
    if (gl)
        deleteGlContext(gl);
}
