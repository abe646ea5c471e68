/*
 * Hands input-method composition calls to the display's optional entries. A call goes ahead only
 * on the thread whose connection the top-level window belongs to; from another thread it answers
 * FALSE instead of being queued. Each caller tests its entry for null before using it.
 */
#include "WindowingBackend.h"
#include "WindowingConnection.h"

#include <platform/Window.h>

namespace tessera::platform {

using namespace windowing;

namespace {

// The window's top-level window with its connection, for a call on their owner thread; false for a stale
// handle, another thread, or a display that has no composition.
template <typename Call>
BOOL onTopLevel(HWND handle, Call call)
{
    WindowPointer top = liveTopLevelOf(handle);
    if (!top)
        return FALSE;
    std::shared_ptr<Connection> connection = top->connection.lock();
    if (!connection || connection != Connection::current())
        return FALSE;
    return call(*connection, *top) ? TRUE : FALSE;
}

} // namespace

BOOL setCompositionInWindow(HWND window, BOOL inWindow)
{
    return onTopLevel(window, [inWindow](Connection& connection, WindowState& top) {
        auto entry = connection.display().setCompositionInWindow;
        return entry && entry(connection, top, inWindow != FALSE);
    });
}

BOOL getCompositionText(HWND window, std::string& text, int* caret)
{
    std::string found;
    int at = 0;
    BOOL got = onTopLevel(window, [&found, &at](Connection& connection, WindowState& top) {
        auto entry = connection.display().getCompositionText;
        return entry && entry(connection, top, found, at);
    });
    // The caller's text and caret are written on success alone, so a failed query leaves both as
    // they were.
    if (got) {
        text = std::move(found);
        if (caret)
            *caret = at;
    }
    return got;
}

BOOL setCompositionCaret(HWND window, const RECT& caret)
{
    // The top-level window's client coordinates.
    WindowPointer state = findWindow(window);
    WindowPointer top = state ? topLevelOf(state) : nullptr;
    if (!top)
        return FALSE;
    POINT here{0, 0};
    POINT there{0, 0};
    clientToScreen(window, &here);
    clientToScreen(top->handle(), &there);
    // The shift is the distance between the two client origins. With the window's origin at screen
    // (130, 90) and the top-level's at (100, 50), dx is 30 and dy is 40, so a caret corner at (5,
    // 10) moves to (35, 50). For a top-level window the shift is zero.
    const int dx = here.x - there.x;
    const int dy = here.y - there.y;
    RECT moved{caret.left + dx, caret.top + dy, caret.right + dx, caret.bottom + dy};
    return onTopLevel(window, [&moved](Connection& connection, WindowState& topLevel) {
        auto entry = connection.display().setCompositionCaret;
        return entry && entry(connection, topLevel, moved);
    });
}

} // namespace tessera::platform
