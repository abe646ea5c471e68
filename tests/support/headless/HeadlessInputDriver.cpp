/*
 * Carries out the input driver's operations through the functions of the headless back end. Most
 * calls pass straight on; the others convert points, wait for a window to show or reshape what the
 * back end reports. Geometry, size limits and icon answer zeros when the back end has nothing to
 * report.
 */
#include "HeadlessSide.h"

#include "../Watchdog.h"

#include <platform/Window.h>
#include <platform/headless/HeadlessInput.h>

namespace tessera::test::headless {

using namespace platform;

bool active()
{
    return platform::headless::isActive();
}

void movePointer(int x, int y)
{
    platform::headless::movePointer(x, y);
}

void movePointer(HWND window, int x, int y)
{
    // The back end takes screen points: (10, 20) in a client area that begins at (50, 50) becomes
    // (60, 70).
    POINT point{x, y};
    clientToScreen(window, &point);
    movePointer(point.x, point.y);
}

void button(unsigned button, bool down)
{
    platform::headless::button(button, down);
}

void wheel(int notches)
{
    platform::headless::wheel(notches);
}

void key(int virtualKey, bool down)
{
    platform::headless::key(virtualKey, down);
}

bool waitViewable(HWND window)
{
    return waitUntil([&] { return platform::headless::isViewable(window); });
}

void type(const std::string& utf8)
{
    platform::headless::text(utf8);
}

bool focus(HWND window)
{
    // A window that does not show within waitUntil's limit leaves the focus where it was.
    if (!waitViewable(window))
        return false;
    platform::headless::focus(window);
    return true;
}

void releaseFocus()
{
    platform::headless::focus(nullptr);
}

void requestClose(HWND window)
{
    platform::headless::requestClose(window);
}

void resize(HWND window, int width, int height)
{
    platform::headless::resize(window, width, height);
}

InputDriver::Geometry geometry(HWND window)
{
    RECT placed{};
    if (!platform::headless::placement(window, placed))
        return {};
    // The placement comes as edges: left 50 and right 250 make a width of 200.
    return {placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top};
}

std::string title(HWND window)
{
    char text[256];
    int length = getWindowText(window, text, sizeof text);
    // A negative length cast to size_t would ask for an enormous string, so it counts as empty.
    return std::string(text, std::size_t(length > 0 ? length : 0));
}

InputDriver::SizeLimits sizeLimits(HWND window)
{
    POINT minimum{};
    POINT maximum{};
    if (!platform::headless::sizeLimits(window, minimum, maximum))
        return {};
    return {minimum.x, minimum.y, maximum.x, maximum.y};
}

InputDriver::Picture icon(HWND window)
{
    InputDriver::Picture picture;
    // On failure a new picture is returned, so nothing written into this one gets out and width 0
    // means no icon.
    if (!platform::headless::icon(window, picture.width, picture.height, picture.pixels))
        return {};
    return picture;
}

// The headless screen keeps which shape shows, not its pixels.
InputDriver::Cursor cursor(HWND window)
{
    return {platform::headless::cursorShape(window), {}};
}

unsigned long pixel(HWND window, int x, int y)
{
    return platform::headless::framePixel(window, x, y);
}

} // namespace tessera::test::headless
