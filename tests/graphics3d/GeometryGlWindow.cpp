// The GL window of the graphics tests: a window of the platform layer with a pixel format and a legacy GL
// context, made current on the test's thread for the whole binary and torn down when it exits, so that leak
// checking sees nothing left over.

#include "GeometryGlFixture.h"

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

namespace platform = tessera::platform;

namespace {

struct GlWindow {
    platform::HWND window = nullptr;
    platform::HDC deviceContext = nullptr;
    platform::HGLRC context = nullptr;
    bool open = false;

    GlWindow(int width, int height)
    {
        platform::WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = platform::CS_OWNDC;
        windowClass.lpfnWndProc = platform::defWindowProc;
        windowClass.lpszClassName = "tessera-graphics-test";
        platform::registerClassEx(&windowClass);
        window = platform::createWindowEx(0, windowClass.lpszClassName, "graphics test",
                                          platform::WS_OVERLAPPED | platform::WS_VISIBLE, 0, 0, width, height, nullptr,
                                          nullptr, nullptr, nullptr);
        if (!window)
            return;
        deviceContext = platform::getDC(window);
        platform::PIXELFORMATDESCRIPTOR request{};
        request.nSize = sizeof request;
        request.nVersion = 1;
        request.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER;
        request.iPixelType = platform::PFD_TYPE_RGBA;
        request.cColorBits = 24;
        request.cAlphaBits = 8;
        request.cDepthBits = 24;
        request.iLayerType = platform::PFD_MAIN_PLANE;
        const int format = platform::choosePixelFormat(deviceContext, &request);
        if (format == 0 || !platform::setPixelFormat(deviceContext, format, &request))
            return;
        context = platform::createContext(deviceContext);
        open = context && platform::makeCurrent(deviceContext, context);
    }

    ~GlWindow()
    {
        if (context) {
            platform::makeCurrent(nullptr, nullptr);
            platform::deleteContext(context);
        }
        if (deviceContext)
            platform::releaseDC(window, deviceContext);
        if (window)
            platform::destroyWindow(window);
    }
};

} // namespace

bool openGeometryGlWindow(int width, int height)
{
    static GlWindow glWindow(width, height);
    return glWindow.open;
}
