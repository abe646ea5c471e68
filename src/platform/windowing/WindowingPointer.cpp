/*
 * Sets and releases pointer modes and turns a locked pointer's motion into WM_INPUT messages.
 * pointerMode is what a window asked for and pointerHeld is whether the display grants it now, so
 * the two differ while the focus is away. setPointerMode records a request, and
 * holdPointersAfterFocus gives the hold up and takes it back as the focus moves. Both go through
 * hold, which keeps pointerHeld in step with the display's answer.
 */
#include "WindowingBackend.h"
#include "WindowingConnection.h"

#include <cmath>

// Pointer modes: the core keeps what each window asked for and lets the back end hold the pointer for one
// window of the connection at a time, while that window's top-level window keeps the focus.
namespace tessera::platform::windowing {

namespace {

bool focusHasLeft(const WindowPointer& window)
{
    WindowPointer top = topLevelOf(window);
    return top && top->focusLeft;
}

bool hold(Connection& connection, WindowState& window, UINT mode)
{
    // With no window on the display to ask about, freeing counts as done and holding as refused.
    if (!window.surface || window.lost)
        return mode == POINTER_FREE;
    bool held = connection.display().holdPointer(connection, window, mode);
    window.pointerHeld = held && mode != POINTER_FREE;
    // Cleared so that a fraction left from an earlier hold does not shift the first motion of the
    // next.
    window.motionLeftX = window.motionLeftY = 0.0;
    return held;
}

} // namespace

void letPointerGo(Connection& connection, WindowState& window)
{
    if (window.pointerHeld)
        hold(connection, window, POINTER_FREE);
}

namespace input {

void pointerMovedBy(Connection& connection, WindowState& window, const PointerState& state, double dx, double dy)
{
    // The pointer's state is noted even when no message follows.
    connection.liveInput.pointer = state;
    if (!window.pointerHeld || window.pointerMode != POINTER_LOCKED)
        return;
    // Two motions of 0.6 post nothing and then 1: the first leaves 0.6, the second makes 1.2 and
    // leaves 0.2.
    double x = dx + window.motionLeftX;
    double y = dy + window.motionLeftY;
    double wholeX = std::trunc(x);
    double wholeY = std::trunc(y);
    window.motionLeftX = x - wholeX;
    window.motionLeftY = y - wholeY;
    if (wholeX == 0.0 && wholeY == 0.0)
        return;
    // Each half of the lParam holds a signed 16-bit value, so larger motions are clamped to that
    // range.
    auto word = [](double value) { return static_cast<int>(std::fmax(-32768.0, std::fmin(32767.0, value))); };
    connection.postInput(window, WM_INPUT, state.mouseKeys, MAKELPARAM(word(wholeX), word(wholeY)));
}

} // namespace input

// The pointer goes with the focus and comes back with it.
void holdPointersAfterFocus(Connection& connection, WindowState& topLevel, bool active)
{
    topLevel.focusLeft = !active;
    for (const WindowPointer& window : connection.allWindows()) {
        if (window->pointerMode == POINTER_FREE || topLevelOf(window).get() != &topLevel)
            continue;
        if (!active) {
            letPointerGo(connection, *window);
        } else if (!window->pointerHeld && !hold(connection, *window, window->pointerMode)) {
            // A refused hold ends the request, so later focus changes do not try it again.
            window->pointerMode = POINTER_FREE;
        }
    }
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

BOOL setPointerMode(HWND handle, UINT mode)
{
    if (mode > POINTER_LOCKED)
        return FALSE;
    WindowPointer window = findOwnWindow(handle);
    std::shared_ptr<Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection || !window->surface || window->lost)
        return FALSE;
    // Tested before the focus is, or a window without the focus would be promised a hold that this
    // display never gives.
    if (mode != POINTER_FREE && connection->display().holdPointer == &holdsNoPointer)
        return FALSE;
    // Only one window of the connection keeps a request. The others lose theirs for good, not just
    // until this one lets go.
    for (const WindowPointer& other : connection->allWindows()) {
        if (other != window && other->pointerMode != POINTER_FREE) {
            letPointerGo(*connection, *other);
            other->pointerMode = POINTER_FREE;
        }
    }
    if (window->pointerHeld && window->pointerMode != mode)
        hold(*connection, *window, POINTER_FREE);
    window->pointerMode = mode;
    // While the focus is away the request is only recorded, and holdPointersAfterFocus takes the
    // hold when the focus returns.
    if (mode == POINTER_FREE || window->pointerHeld || focusHasLeft(window))
        return TRUE;
    if (!hold(*connection, *window, mode)) {
        window->pointerMode = POINTER_FREE;
        return FALSE;
    }
    return TRUE;
}

UINT getPointerMode(HWND handle)
{
    WindowPointer window = findWindow(handle);
    return window ? window->pointerMode : POINTER_FREE;
}

} // namespace tessera::platform
