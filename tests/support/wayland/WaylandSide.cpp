/*
 * Finds windows on the compositor's output by looking up their surfaces in the current Weston's
 * scene graph. extentOf does the lookup for the point, visibility and geometry queries, which
 * report false or zeros when there is no compositor, no surface or no entry for it.
 */
#include "WaylandSide.h"

#include "Weston.h"

#include "../Watchdog.h"

#include <platform/Display.h>
#include <platform/Window.h>
#include <platform/wayland/WaylandNative.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstring>

namespace tessera::test::wayland {

using namespace platform;

namespace {

HWND topLevelOf(HWND window)
{
    while (HWND parent = platform::wayland::parentWindow(window))
        window = parent;
    return window;
}

bool extentOf(HWND window, Weston::Extent& extent)
{
    Weston* compositor = Weston::current();
    unsigned int id = platform::wayland::surfaceId(window);
    return compositor && id && compositor->findSurface(id, extent);
}

} // namespace

bool active()
{
    return std::strcmp(chosenDisplay(), "wayland") == 0;
}

bool screenPoint(HWND window, int x, int y, int& screenX, int& screenY)
{
    HWND top = topLevelOf(window);
    Weston::Extent extent;
    if (!extentOf(top, extent))
        return false;
    // Where the view lies in its window is the program's own.
    POINT origin{0, 0};
    POINT topOrigin{0, 0};
    clientToScreen(window, &origin);
    clientToScreen(top, &topOrigin);
    // The compositor gives the top-level window's place and the program the view's offset in it.
    // With the window at 100, client origins 50 apart and x = 10, the result is 160.
    screenX = extent.left + origin.x - topOrigin.x + x;
    screenY = extent.top + origin.y - topOrigin.y + y;
    return true;
}

bool waitViewable(HWND window)
{
    Weston::Extent extent;
    return waitUntil([&] { return extentOf(window, extent); }, std::chrono::seconds(10));
}

bool focus(_XDisplay* display, HWND window)
{
    if (!waitViewable(topLevelOf(window)))
        return false;
    if (display) {
        ::Window root = DefaultRootWindow(display);
        ::Window output = 0;
        int x = 0;
        int y = 0;
        // Translating from the root to itself leaves the point alone but reports which child of
        // the root contains (1, 1): weston's output window, which lies at the screen's origin.
        XTranslateCoordinates(display, root, root, 1, 1, &x, &y, &output);
        if (output)
            XSetInputFocus(display, output, RevertToPointerRoot, CurrentTime);
        // Waits until the X server has handled the focus request, so that keys sent next arrive at
        // the new focus.
        XSync(display, False);
    }
    return true;
}

InputDriver::Geometry geometry(HWND window)
{
    Weston::Extent extent;
    if (!extentOf(window, extent))
        return {};
    // Computed before the parent's lookup below, which reuses extent. A view at 150 in a parent at
    // 100 ends up at 50.
    InputDriver::Geometry placed{extent.left, extent.top, extent.right - extent.left, extent.bottom - extent.top};
    // A view's position within its parent, as the compositor shows the two.
    if (HWND parent = platform::wayland::parentWindow(window); parent && extentOf(parent, extent)) {
        placed.x -= extent.left;
        placed.y -= extent.top;
    }
    return placed;
}

std::string title(HWND window)
{
    char text[256] = {};
    getWindowText(topLevelOf(window), text, sizeof text);
    Weston::Extent extent;
    Weston* compositor = Weston::current();
    // The program's own title counts only if the compositor shows a window under it.
    return compositor && compositor->findWindow(text, extent) ? std::string(text) : std::string();
}

std::string desktopRequestsUnavailable()
{
    return "a Wayland compositor takes no other client's requests for a window (close, resize) and tells none "
           "the size limits it keeps";
}

} // namespace tessera::test::wayland
