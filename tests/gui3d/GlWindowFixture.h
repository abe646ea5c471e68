#pragma once

#include "WindowTestSupport.h"

#include <tessera/graphics3d/Context.h>

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>

namespace tessera::gui3d::test {

// Messages that reached the view's own procedure (the procedure the root subclasses).
inline MessageLog viewLog;

inline LRESULT viewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    viewLog.add({message, wParam, lParam});
    switch (message) {
    case WM_PAINT:
        validateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_USER + 5:
        return 55;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

// A 400 x 300 top-level window at the screen's origin (no window manager moves it) holding a 200 x 150
// child at (50, 50), the "view", with a current GL context and its render context, all on a window thread
// of their own. Screen point (50 + x, 50 + y) is the view's client point (x, y).
class GlWindowFixture : public ::testing::Test {
protected:
    static constexpr int VIEW_X = 50;
    static constexpr int VIEW_Y = 50;
    static constexpr int VIEW_WIDTH = 200;
    static constexpr int VIEW_HEIGHT = 150;
    static constexpr const char* CLASS_NAME = "tessera::test::gui3d::view";

    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSEXA windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = &viewProcedure;
            windowClass.lpszClassName = CLASS_NAME;
            return registerClassEx(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        ASSERT_NE(server.get(), nullptr) << "no X display";
        server.movePointer(900, 700);
        viewLog.clear();
        renderContext = thread.call([this] { return openSurface(); });
        ASSERT_NE(renderContext, nullptr);
        ASSERT_TRUE(server.waitViewable(x11::nativeWindow(child)));
        server.focus(x11::nativeWindow(child));
        // A new window is invalid as a whole: its first paint comes before a test counts messages.
        ASSERT_TRUE(viewLog.waitFor(WM_PAINT));
        std::this_thread::sleep_for(100ms);
        viewLog.clear();
    }

    void TearDown() override
    {
        thread.call([this] {
            releaseRoot();
            makeCurrent(nullptr, nullptr);
            graphics3d::Context::forget(glContext);
            deleteContext(glContext);
            return destroyWindow(window);
        });
    }

    // Whatever the test built on the window thread that must go before the GL context and the windows.
    virtual void releaseRoot() {}

    // Moves the pointer to a point of the view's client area.
    void moveTo(int x, int y) { server.movePointer(VIEW_X + x, VIEW_Y + y); }

    WindowThread thread;
    Server server;
    HWND window = nullptr;
    HWND child = nullptr;
    HDC deviceContext = nullptr;
    HGLRC glContext = nullptr;
    graphics3d::Context* renderContext = nullptr;

private:
    graphics3d::Context* openSurface()
    {
        window = createWindowEx(0, CLASS_NAME, "root", WS_CAPTION, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        child = createWindowEx(0, CLASS_NAME, "view", WS_CHILD | WS_VISIBLE, VIEW_X, VIEW_Y, VIEW_WIDTH, VIEW_HEIGHT,
                               window, nullptr, nullptr, nullptr);
        deviceContext = getDC(child);
        PIXELFORMATDESCRIPTOR request{};
        request.nSize = sizeof request;
        request.nVersion = 1;
        request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        request.iPixelType = PFD_TYPE_RGBA;
        request.cColorBits = 24;
        request.cAlphaBits = 8;
        request.cDepthBits = 24;
        request.cStencilBits = 8;
        setPixelFormat(deviceContext, choosePixelFormat(deviceContext, &request), &request);
        glContext = createContext(deviceContext);
        if (!glContext || !makeCurrent(deviceContext, glContext))
            return nullptr;
        showWindow(window, SW_SHOW);
        return graphics3d::Context::current();
    }
};

} // namespace tessera::gui3d::test
