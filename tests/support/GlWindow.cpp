/*
 * Creates a frameless window whose device context gets the requested pixel format, and reads drawn
 * frames back as bytes. The constructor stops at the first step that fails, leaving the later
 * members unset, and the destructor gives back only what was obtained.
 */
#include "GlWindow.h"

#include <platform/Window.h>

#include <GL/glew.h>

namespace tessera::test {

using namespace platform;

PIXELFORMATDESCRIPTOR glRequest(int colour, int alpha, int depth, int stencil)
{
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = BYTE(colour);
    request.cAlphaBits = BYTE(alpha);
    request.cDepthBits = BYTE(depth);
    request.cStencilBits = BYTE(stencil);
    request.iLayerType = PFD_MAIN_PLANE;
    return request;
}

bool setGlPixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR& request)
{
    const int format = choosePixelFormat(deviceContext, &request);
    return format != 0 && setPixelFormat(deviceContext, format, &request);
}

// Rows are packed without padding, four bytes a pixel: 64 by 64 gives 16384 bytes. The pack
// alignment stays at 1 afterwards.
std::vector<unsigned char> readFrame(int width, int height)
{
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

GlWindow::GlWindow(int width, int height, const PIXELFORMATDESCRIPTOR& request)
{
    // A class name can be registered only once per process, so all windows share this result, a
    // failure included.
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = defWindowProc;
        windowClass.lpszClassName = CLASS_NAME;
        return registerClassEx(&windowClass) != 0;
    }();
    if (!registered)
        return;
    // No frame: the window is its client area, which the tests draw and read, on every back end.
    window = createWindowEx(0, CLASS_NAME, "gl test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                            nullptr, nullptr);
    if (!window)
        return;
    deviceContext = getDC(window);
    // Win32 lets a window's pixel format be set only once, and it must be set before a GL context
    // is created on it.
    formatSet = setGlPixelFormat(deviceContext, request);
}

GlWindow::~GlWindow()
{
    if (deviceContext)
        releaseDC(window, deviceContext);
    if (window)
        destroyWindow(window);
}

} // namespace tessera::test
