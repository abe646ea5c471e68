/*
 * Gives each test a parent window and a child with a current GL context, built by one job on the
 * fixture's window thread and torn down by another. Both windows use one procedure, which appends
 * every message to the shared viewLog. The test's thread waits on that log for the first paint,
 * then empties it.
 */
#include "GlWindowFixture.h"

#include "GlWindow.h"

#include <platform/GlContext.h>
#include <platform/Window.h>

#include <thread>

namespace tessera::test {

using namespace platform;

LRESULT viewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The fields left out, thread, paint and userData, keep their zero defaults.
    viewLog.add({window, message, wParam, lParam});
    switch (message) {
    case WM_PAINT:
        // Without validation the window would stay invalid and WM_PAINT would keep coming.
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

void GlWindowFixture::SetUp()
{
    static bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &viewProcedure;
        windowClass.lpszClassName = CLASS_NAME;
        return registerClassEx(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    ASSERT_TRUE(input.connected()) << "no display";
    // Outside the window, which covers x 0 to 399 and y 0 to 299, so the pointer adds no mouse
    // messages.
    input.movePointer(900, 700);
    viewLog.clear();
    renderContext = thread.call([this] { return openSurface(); });
    ASSERT_NE(renderContext, nullptr);
    ASSERT_TRUE(input.waitViewable(child));
    input.focus(child);
    // A new window is invalid as a whole: its first paint comes before a test counts messages.
    ASSERT_TRUE(viewLog.waitFor(WM_PAINT));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    viewLog.clear();
}

void GlWindowFixture::TearDown()
{
    thread.call([this] {
        // Runs first, while the GL context is still current and both windows exist.
        releaseRoot();
        makeCurrent(nullptr, nullptr);
        graphics3d::Context::forget(glContext);
        deleteContext(glContext);
        return destroyWindow(window);
    });
}

graphics3d::Context* GlWindowFixture::openSurface()
{
    window = createWindowEx(0, CLASS_NAME, "root", WS_CAPTION, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    child = createWindowEx(0, CLASS_NAME, "view", WS_CHILD | WS_VISIBLE, VIEW_X, VIEW_Y, VIEW_WIDTH, VIEW_HEIGHT,
                           window, nullptr, nullptr, nullptr);
    deviceContext = getDC(child);
    setGlPixelFormat(deviceContext, glRequest());
    glContext = createContext(deviceContext);
    if (!glContext || !makeCurrent(deviceContext, glContext))
        return nullptr;
    // The child has WS_VISIBLE already but cannot appear before its parent does.
    showWindow(window, SW_SHOW);
    return graphics3d::Context::current();
}

} // namespace tessera::test
