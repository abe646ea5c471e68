/*
 * Gives each render test a fresh OpenGL context on a window that all suites share. The window and
 * its pixel format are made once and kept; SetUp then creates a context and makes it current, and
 * TearDown checks for errors and deletes it. State set by one test therefore cannot leak into the
 * next through the context.
 */
#include "RenderGlFixture.h"

namespace platform = tessera::platform;

namespace {

constexpr const char* CLASS_NAME = "tessera-render-test";

platform::PIXELFORMATDESCRIPTOR request()
{
    platform::PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER;
    descriptor.iPixelType = platform::PFD_TYPE_RGBA;
    descriptor.cColorBits = 24;
    descriptor.cAlphaBits = 8;
    descriptor.cDepthBits = 24;
    descriptor.cStencilBits = 8;
    descriptor.iLayerType = platform::PFD_MAIN_PLANE;
    return descriptor;
}

} // namespace

void RenderGlFixture::SetUpTestSuite()
{
    // This runs for every suite that uses the fixture. A window's pixel format can be set only
    // once, so a finished window is reused.
    if (ready)
        return;
    platform::WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // With its own device context the window keeps the same handle and pixel format for as long as
    // it lives.
    windowClass.style = platform::CS_OWNDC;
    windowClass.lpfnWndProc = platform::defWindowProc;
    windowClass.lpszClassName = CLASS_NAME;
    platform::registerClassEx(&windowClass);
    window = platform::createWindowEx(0, CLASS_NAME, "render test", platform::WS_OVERLAPPED | platform::WS_VISIBLE, 0,
                                      0, WIDTH, HEIGHT, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return;
    deviceContext = platform::getDC(window);
    platform::PIXELFORMATDESCRIPTOR descriptor = request();
    int format = platform::choosePixelFormat(deviceContext, &descriptor);
    ready = format != 0 && platform::setPixelFormat(deviceContext, format, &descriptor);
}

// The window stays open for the suites that follow.
void RenderGlFixture::TearDownTestSuite()
{
}

platform::HGLRC RenderGlFixture::createGlContext()
{
    return platform::createContext(deviceContext);
}

void RenderGlFixture::deleteGlContext(platform::HGLRC glContext)
{
    // Context must drop its entry while the handle is still valid, since a later context may be
    // given the same handle value.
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
    // glGetError reports one flag per call, so the loop clears them all and TearDown sees only
    // errors from the test itself.
    while (glGetError() != GL_NO_ERROR) {}
}

void RenderGlFixture::TearDown()
{
    // Errors can be read only while the context is current, so this comes before makeCurrent with
    // null.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "a GL error was left behind";
    platform::makeCurrent(nullptr, nullptr);
    if (gl)
        deleteGlContext(gl);
}

std::vector<unsigned char> RenderGlFixture::readPixels()
{
    std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
