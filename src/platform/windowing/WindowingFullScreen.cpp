#include <platform/Window.h>

#include "WindowingConnection.h"

#include <mutex>
#include <unordered_map>

namespace tessera::platform::windowing {

namespace {

// Where each window shown without a window manager stood before it covered the screen.
std::mutex savedLock;
std::unordered_map<std::uintptr_t, RECT> savedFrames;

// Without a window manager nothing frames or places the window: covering the screen with it is all that
// full screen means.
BOOL coverScreen(Connection& connection, const WindowState& window, bool fullScreen)
{
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    RECT frame{};
    {
        std::lock_guard guard(savedLock);
        auto saved = savedFrames.find(window.id);
        if (fullScreen) {
            if (saved != savedFrames.end())
                return TRUE;
            if (!getWindowRect(window.handle(), &frame))
                return FALSE;
            savedFrames.emplace(window.id, frame);
            POINT screen = connection.display().screenSize(connection);
            frame = RECT{0, 0, screen.x, screen.y};
        } else {
            if (saved == savedFrames.end())
                return TRUE;
            frame = saved->second;
            savedFrames.erase(saved);
        }
    }
    return setWindowPos(window.handle(), nullptr, frame.left, frame.top, frame.right - frame.left,
                        frame.bottom - frame.top, flags);
}

} // namespace

} // namespace tessera::platform::windowing

namespace tessera::platform {

BOOL setFullScreen(HWND handle, BOOL fullScreen)
{
    windowing::WindowPointer window = windowing::topLevelOf(windowing::findOwnWindow(handle));
    std::shared_ptr<windowing::Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection)
        return FALSE;
    if (connection->display().askFullScreen(*connection, *window, fullScreen))
        return TRUE;
    return windowing::coverScreen(*connection, *window, fullScreen);
}

} // namespace tessera::platform
