#include <platform/Window.h>

#include "WindowingConnection.h"

#include <mutex>
#include <unordered_map>

namespace tessera::platform::windowing {

namespace {

// Where each window shown without a window manager stood before it covered the screen.
std::mutex savedLock;
std::unordered_map<std::uintptr_t, RECT> savedFrames;

// Without a window manager nothing frames or places the window: covering the screen (or the monitor) with
// it is all that full screen means. From one monitor to another the frame saved first stays the one to go
// back to.
BOOL coverScreen(Connection& connection, const WindowState& window, bool fullScreen, const RECT* monitor = nullptr)
{
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    RECT frame{};
    {
        std::lock_guard guard(savedLock);
        auto saved = savedFrames.find(window.id);
        if (fullScreen) {
            if (saved != savedFrames.end() && !monitor)
                return TRUE;
            if (saved == savedFrames.end()) {
                if (!getWindowRect(window.handle(), &frame))
                    return FALSE;
                savedFrames.emplace(window.id, frame);
            }
            POINT screen = connection.display().screenSize(connection);
            frame = monitor ? *monitor : RECT{0, 0, screen.x, screen.y};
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

BOOL setFullScreenOn(HWND handle, HMONITOR monitor)
{
    windowing::WindowPointer window = windowing::topLevelOf(windowing::findOwnWindow(handle));
    std::shared_ptr<windowing::Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection)
        return FALSE;
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (!getMonitorInfo(monitor ? monitor : monitorFromWindow(window->handle(), MONITOR_DEFAULTTONEAREST), &info))
        return FALSE;
    // A window manager covers the monitor the window is on: it is moved there first.
    RECT frame{};
    getWindowRect(window->handle(), &frame);
    if (!(frame.left >= info.rcMonitor.left && frame.left < info.rcMonitor.right && frame.top >= info.rcMonitor.top &&
          frame.top < info.rcMonitor.bottom) &&
        connection->display().askFullScreen(*connection, *window, false)) {
        setWindowPos(window->handle(), nullptr, info.rcMonitor.left, info.rcMonitor.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (connection->display().askFullScreen(*connection, *window, true))
        return TRUE;
    return windowing::coverScreen(*connection, *window, true, &info.rcMonitor);
}

} // namespace tessera::platform
