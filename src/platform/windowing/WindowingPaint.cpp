/*
 * Keeps track of what has to be repainted in each window and serves the paint and device context
 * calls. The invalid area is a single bounding rectangle in the window's record; its flags and
 * generation counter share the window's lock with it, because other threads may invalidate too.
 * beginPaint takes the area and clears it, while sendPaint clears what a procedure left untouched.
 * A device context is the window's handle value in another type, so getting and releasing one
 * allocates and frees nothing.
 */
#include <platform/MessageQueue.h>
#include <platform/Window.h>

#include "WindowingState.h"

#include <algorithm>

namespace tessera::platform::windowing {

namespace {

bool isEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

RECT unite(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool covers(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

bool addInvalidArea(WindowState& window, const RECT* rectangle, bool erase)
{
    std::lock_guard guard(window.lock);
    RECT client{0, 0, window.geometry.width, window.geometry.height};
    // A rectangle wholly outside the client area adds nothing, and its erase request is dropped
    // with it.
    RECT area = rectangle ? intersect(*rectangle, client) : client;
    if (isEmpty(area))
        return false;
    // The union may take in valid parts: (0,0,10,10) and (90,90,100,100) together invalidate
    // (0,0,100,100).
    window.dirtyRect = window.dirty ? unite(window.dirtyRect, area) : area;
    window.dirty = true;
    window.erase = window.erase || erase;
    // Counted even when the rectangle does not grow, so that sendPaint notices a repeated
    // invalidation of the same area.
    ++window.dirtyGeneration;
    return true;
}

LRESULT sendPaint(const WindowPointer& window)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(window->lock);
        if (!window->dirty)
            return 0;
        generation = window->dirtyGeneration;
    }
    // The lock is not held during the call, since beginPaint takes it again and std::mutex is not
    // recursive.
    LRESULT result = callProcedure(window, WM_PAINT, 0, 0);
    std::lock_guard guard(window->lock);
    // A changed generation means something was invalidated during the call, and that area stays
    // for the next WM_PAINT.
    if (window->dirty && window->dirtyGeneration == generation) {
        window->dirty = false;
        window->erase = false;
    }
    return result;
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

BOOL invalidateRect(HWND handle, const RECT* rectangle, BOOL erase)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return FALSE;
    // Another thread has to be woken to notice its window's new area. TRUE is returned even when
    // nothing was added.
    if (addInvalidArea(*window, rectangle, erase) && window->owner != currentThreadId())
        wakeThread(window->owner);
    return TRUE;
}

BOOL validateRect(HWND handle, const RECT* rectangle)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return FALSE;
    std::lock_guard guard(window->lock);
    // The invalid area is kept as one rectangle: it goes only when the validated part covers it.
    if (!rectangle || covers(*rectangle, window->dirtyRect)) {
        window->dirty = false;
        window->erase = false;
    }
    return TRUE;
}

HDC beginPaint(HWND handle, PAINTSTRUCT* paint)
{
    WindowPointer window = findOwnWindow(handle);
    if (!window || !paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = window->deviceContext();
    bool erase = false;
    {
        std::lock_guard guard(window->lock);
        if (window->dirty)
            paint->rcPaint = window->dirtyRect;
        erase = window->erase;
        // Cleared before the erase message and the painting, so whatever is invalidated during
        // them survives for another paint.
        window->dirty = false;
        window->erase = false;
    }
    // fErase tells the painter that the background still needs erasing.
    if (erase)
        paint->fErase = callProcedure(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    return paint->hdc;
}

BOOL endPaint(HWND handle, const PAINTSTRUCT* paint)
{
    return findWindow(handle) && paint ? TRUE : FALSE;
}

HDC getDC(HWND handle)
{
    WindowPointer window = findWindow(handle);
    return window && !window->destroyed ? window->deviceContext() : nullptr;
}

int releaseDC(HWND handle, HDC deviceContext)
{
    WindowPointer window = findWindow(handle);
    return window && window->deviceContext() == deviceContext ? 1 : 0;
}

HWND windowFromDC(HDC deviceContext)
{
    WindowPointer window = findWindow(deviceContext);
    return window && !window->destroyed ? window->handle() : nullptr;
}

} // namespace tessera::platform
