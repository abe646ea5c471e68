/*
 * Runs the recording window that the cases observe: its procedure writes each message to the
 * shared windowLog on the window's thread, while the test's thread waits on that log and reads it.
 * The fixture registers the class, empties the log before each test, and sends creation, showing
 * and destruction through the window thread, so that this thread owns the windows.
 */
#include "WindowFixture.h"

namespace tessera::platform::test {

using tessera::test::Logged;

tessera::test::MessageLog windowLog;
std::atomic<bool> closeByDefault{false};

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is read before the message is handled, so the entry for WM_CREATE still shows
    // the old value.
    Logged entry{window, message, wParam, lParam, currentThreadId(), {}, getWindowLongPtr(window, GWLP_USERDATA)};
    switch (message) {
    case WM_CREATE:
        setWindowLongPtr(window, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
        windowLog.add(entry);
        return 0;
    case WM_GETMINMAXINFO:
        windowLog.add(entry);
        // Child windows get no creation parameter, so their limits stay untouched.
        if (getWindowLongPtr(window, GWLP_USERDATA)) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {256, 256};
            info->ptMaxTrackSize = {4096, 4096};
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        beginPaint(window, &paint);
        entry.paint = paint.rcPaint;
        endPaint(window, &paint);
        // Logged only after endPaint, so a test that waits for WM_PAINT finds the rectangle filled
        // in and the paint finished.
        windowLog.add(entry);
        return 0;
    }
    case WM_CLOSE:
        windowLog.add(entry);
        return closeByDefault ? defWindowProc(window, message, wParam, lParam) : 0;
    default:
        windowLog.add(entry);
        return defWindowProc(window, message, wParam, lParam);
    }
}

void RecordingWindowTest::SetUp()
{
    // A static, since a class name can be registered only once while the tests share a process.
    static bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = &recordingProcedure;
        windowClass.lpszClassName = recordingClass;
        return registerClassEx(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    windowLog.clear();
    closeByDefault = false;
}

void RecordingWindowTest::TearDown()
{
    // Skipped when a test has destroyed the window itself and set it to null.
    if (window)
        thread.call([this] { return destroyWindow(window); });
}

HWND RecordingWindowTest::open(bool show)
{
    window = thread.call([this] {
        return createWindowEx(WS_EX_CLIENTEDGE, recordingClass, "Tessera", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                              CW_USEDEFAULT, 600, 500, nullptr, nullptr, nullptr, &creationParameter);
    });
    if (window && show)
        thread.call([this] { return showWindow(window, SW_SHOW); });
    return window;
}

// Needs open() first, as a WS_CHILD window must have a parent.
HWND RecordingWindowTest::openChild(int x, int y, int width, int height)
{
    return thread.call([&] {
        return createWindowEx(0, recordingClass, "view", WS_CHILD | WS_VISIBLE, x, y, width, height, window, nullptr,
                              nullptr, nullptr);
    });
}

} // namespace tessera::platform::test
