/*
 * Builds the window pair the GL tests draw in: SetUp registers the class once, creates the
 * top-level window and its child on the fixture's window thread and fetches the child's device
 * context, and TearDown destroys the top-level window there.
 */
#include "GlContextFixture.h"

namespace tessera::platform::test {

namespace {

LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

} // namespace

void GlContextTest::SetUp()
{
    // The static's initialiser runs once per process, so later tests reuse the class.
    static bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = &plainProcedure;
        windowClass.lpszClassName = glClass;
        return registerClassEx(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    window = thread.call([] {
        HWND top = createWindowEx(0, glClass, "gl", WS_CAPTION, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
        showWindow(top, SW_SHOW);
        return top;
    });
    ASSERT_NE(window, nullptr);
    child = thread.call([this] {
        return createWindowEx(0, glClass, "view", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, window, nullptr, nullptr,
                              nullptr);
    });
    dc = getDC(child);
}

void GlContextTest::TearDown()
{
    // Null when SetUp stopped before a window existed.
    if (window)
        thread.call([this] { return destroyWindow(window); });
}

} // namespace tessera::platform::test
