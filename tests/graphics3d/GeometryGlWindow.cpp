#include "GeometryGlFixture.h"

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>
#include <platform/Window.h>

namespace platform = tessera::platform;

// A window of the platform layer with a pixel format and a legacy GL context, made current on the
// test's thread and kept for the whole binary.
bool openGeometryGlWindow(int width, int height)
{
    static int state = 0; // 0 not tried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    platform::WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = platform::CS_OWNDC;
    windowClass.lpfnWndProc = platform::defWindowProc;
    windowClass.lpszClassName = "tessera-geometry-test";
    platform::registerClassEx(&windowClass);
    platform::HWND window = platform::createWindowEx(0, windowClass.lpszClassName, "geometry test",
                                                     platform::WS_OVERLAPPED | platform::WS_VISIBLE, 0, 0, width,
                                                     height, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return false;
    platform::HDC deviceContext = platform::getDC(window);
    platform::PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL | platform::PFD_DOUBLEBUFFER;
    request.iPixelType = platform::PFD_TYPE_RGBA;
    request.cColorBits = 24;
    request.cAlphaBits = 8;
    request.cDepthBits = 24;
    request.iLayerType = platform::PFD_MAIN_PLANE;
    int format = platform::choosePixelFormat(deviceContext, &request);
    if (format == 0 || !platform::setPixelFormat(deviceContext, format, &request))
        return false;
    platform::HGLRC context = platform::createContext(deviceContext);
    if (!context || !platform::makeCurrent(deviceContext, context))
        return false;
    state = 1;
    return true;
}
