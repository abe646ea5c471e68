/*
 * Reads and writes the clipboard through the top-level window of a handle, on the thread that owns
 * that window. A caller on another thread blocks until its queued call has finished, so the
 * lambdas may capture its locals by reference.
 */
#include "WindowingBackend.h"
#include "WindowingConnection.h"

#include <platform/Window.h>

namespace tessera::platform {

using namespace windowing;

namespace {

// The window's top-level window, on its owner thread, with its connection; false for a stale handle.
BOOL onTopLevelOwner(HWND handle, std::function<bool(Connection&, WindowState&)> call)
{
    WindowPointer top = liveTopLevelOf(handle);
    if (!top)
        return FALSE;
    std::shared_ptr<Connection> connection = top->connection.lock();
    if (!connection)
        return FALSE;
    // The window's state is tested inside the call, on the owner thread, because the window can be
    // destroyed between the lookup above and the moment a queued call runs.
    return connection->runOnOwner(
        [connection, top, call] { return !top->destroyed && top->surface && call(*connection, *top) ? TRUE : FALSE; });
}

} // namespace

BOOL setClipboardText(HWND window, const std::string& text)
{
    return onTopLevelOwner(window, [&text](Connection& connection, WindowState& top) {
        return connection.display().setClipboardText(connection, top, text);
    });
}

BOOL getClipboardText(HWND window, std::string& text, DWORD timeout)
{
    std::string found;
    BOOL got = onTopLevelOwner(window, [&found, timeout](Connection& connection, WindowState& top) {
        return connection.display().getClipboardText(connection, top, found, timeout);
    });
    if (got)
        text = std::move(found);
    return got;
}

} // namespace tessera::platform
