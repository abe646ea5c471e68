/*
 * Hooks an interface root into the window of a render context by replacing its window procedure,
 * then turns that window's messages into calls on the root's child views. A message enters through
 * windowProcedure, which finds the root in the window's user data; dispatch sorts it into size,
 * key or mouse handling, or hands it to the previous procedure. Size changes are followed from
 * construction on, keys and mouse only after enableInput. Mouse handling shares the hover view,
 * the pointer hold and the capture state between messages. The message queue has its own mutex;
 * the views and input state have no lock here.
 */
#include <tessera/graphics3d/Context.h>
#include <tessera/gui/Input.h>
#include <tessera/gui3d/Root.h>
#include <tessera/system/Thread.h>

namespace tessera::gui3d {

using namespace platform;

namespace {

// Signed, so that a drag that leaves the window keeps moving the right way instead of jumping by 65536.
Point<float> pointOf(LPARAM lParam)
{
    return {gui::pointX(lParam), gui::pointY(lParam)};
}

gui::Size frameBufferSize(graphics3d::Context* renderContext)
{
    return {static_cast<float>(renderContext->frameBuffer.width),
            static_cast<float>(renderContext->frameBuffer.height)};
}

} // namespace

// size and previousSize both start at the frame buffer's size, so the first resize moves views
// only by its difference from that size.
Root::Root(graphics3d::Context* renderContext)
    : size(frameBufferSize(renderContext)), previousSize(size), context(renderContext)
{
    // The root starts no thread here: it belongs to the thread that constructs it.
    setThread(system::Thread::current());
    window = renderContext->window;
    deviceContext = renderContext->deviceContext;
    // Read before the next call overwrites it; passOn calls this procedure and the destructor puts
    // it back.
    previousProcedure = reinterpret_cast<WNDPROC>(getWindowLongPtr(window, GWLP_WNDPROC));
    setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Root::windowProcedure));
    setWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Root::~Root()
{
    // Told while still attached, so the view can reach its root during the call.
    if (focusView)
        focusView->focusLost();
    focusView = nullptr;
    hoverView = nullptr;
    for (View* view : views)
        detachView(*view);
    setThread(nullptr);
    // The window stays with the view: a pointer the root held is let go.
    if (pointerHold.get() != gui::PointerMode::FREE)
        pointerHold.set(window, gui::PointerMode::FREE);
    if (previousProcedure)
        setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProcedure));
}

void Root::detachView(View& view)
{
    // Runs before root and owner are cleared, so the view still knows both while it detaches.
    view.detach();
    view.root = nullptr;
    view.owner = nullptr;
    views.remove(&view);
    removeHandler(&view);
}

bool Root::handle(application::Message*)
{
    return true;
}

// Does not wait for the message to be handled. It goes ahead of everything queued, so sending A
// and then B leaves B in front of A; postMessage keeps the order of arrival.
bool Root::sendMessage(application::Message* message)
{
    system::Mutex::Lock lock(mutex);
    queue.pushFront(message);
    return true;
}

bool Root::postMessage(application::Message* message)
{
    system::Mutex::Lock lock(mutex);
    queue.pushBack(message);
    return true;
}

std::int32_t Root::getQueuedCount()
{
    system::Mutex::Lock lock(mutex);
    return queue.getCount();
}

void Root::enableInput()
{
    // Makes the next motion count as an entry, which also requests the leave message.
    mouseInside = false;
    inputEnabled = true;
}

// A view can have one place only: one that already has a root or a parent is refused unchanged.
// The order of adding is also the order in which views are offered mouse input.
bool Root::addView(View* view)
{
    if (view->root || view->parent)
        return false;
    views.add(view);
    addHandler(view);
    view->root = this;
    return true;
}

bool Root::removeView(View* view)
{
    if (view->root != this)
        return false;
    if (focusView == view) {
        view->focusLost();
        focusView = nullptr;
    }
    // The hover view is forgotten without a mouseLeft call, unlike the focus view, which is told.
    if (hoverView == view)
        hoverView = nullptr;
    detachView(*view);
    return true;
}

// The layout rule of windows: views following both edges stretch, views following the far edge move.
bool Root::resized(const gui::Size& newSize)
{
    // Measured from the last size laid out, not the starting one: going from 800 x 600 to 1000 x
    // 600 gives dw 200 and dh 0, and views with no resize flags stay put.
    const float dw = newSize.width - previousSize.width;
    const float dh = newSize.height - previousSize.height;
    if (dw != 0.0f || dh != 0.0f) {
        for (View* view : views)
            if (view->resizeFlags != 0)
                layOut(*view, dw, dh);
    }
    previousSize = newSize;
    return true;
}

void Root::layOut(View& view, float dw, float dh)
{
    gui::followEdges(view.frame, view.resizeFlags, dw, dh);
    view.updateFrame();
}

bool Root::forwardHook1()
{
    for (View* view : views)
        view->viewHook1();
    return true;
}

bool Root::forwardHook2()
{
    for (View* view : views)
        view->viewHook2();
    return true;
}

// Offers the motion to the views under the point in the order added, until one returns true. Each
// view tried becomes the hover view, the former one being told first. When none accepts, the hover
// ends, so hover lasts only while a view takes the motion.
bool Root::mouseMoved(const Point<float>& point, std::uint32_t mouseWord)
{
    for (View* view : views) {
        if (!view->hits(point))
            continue;
        if (view != hoverView) {
            if (hoverView)
                hoverView->mouseLeft();
            hoverView = view;
            view->mouseEntered(point, mouseWord);
        }
        if (view->mouseMoved(view->toLocal(point), mouseWord))
            return true;
    }
    if (hoverView) {
        hoverView->mouseLeft();
        hoverView = nullptr;
    }
    return false;
}

// Picks views by the point alone: after a drag, the release goes to what lies under the pointer
// then, not to the view that got the press.
bool Root::mouseButton(const Point<float>& point, std::uint32_t buttonCode)
{
    for (View* view : views)
        if (view->hits(point) && view->mouseButton(view->toLocal(point), buttonCode))
            return true;
    return false;
}

bool Root::mouseEntered(const Point<float>& point, std::uint32_t mouseWord)
{
    for (View* view : views)
        if (view->hits(point) && view->mouseEntered(view->toLocal(point), mouseWord))
            break;
    return true;
}

bool Root::mouseLeft()
{
    if (hoverView)
        hoverView->mouseLeft();
    hoverView = nullptr;
    return true;
}

LRESULT Root::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* root = reinterpret_cast<Root*>(getWindowLongPtr(window, GWLP_USERDATA));
    if (!root)
        return defWindowProc(window, message, wParam, lParam);
    return root->dispatch(message, wParam, lParam);
}

LRESULT Root::passOn(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return defWindowProc(window, message, wParam, lParam);
    // Windows requires callWindowProc here, since the stored value may be a handle rather than a
    // callable address.
    return callWindowProc(previousProcedure, window, message, wParam, lParam);
}

LRESULT Root::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        return sizeChanged(message, wParam, lParam);
    case WM_DESTROY:
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // With input enabled the previous procedure no longer sees these messages; before that it
        // gets them untouched.
        return inputEnabled ? keyMessage(message, wParam, lParam) : passOn(message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
    case WM_INPUT:
        return inputEnabled ? mouseMessage(message, wParam, lParam) : passOn(message, wParam, lParam);
    default:
        return passOn(message, wParam, lParam);
    }
}

// The root follows the surface's size whether input is enabled or not; the view still gets the message.
LRESULT Root::sizeChanged(UINT message, WPARAM wParam, LPARAM lParam)
{
    RECT client{};
    getClientRect(window, &client);
    size = gui::Size{static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top)};
    resized(size);
    return passOn(message, wParam, lParam);
}

LRESULT Root::keyMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    gui::routeKey(*this, focusView, message, wParam, lParam);
    return 0;
}

bool Root::setPointerMode(gui::PointerMode mode)
{
    return pointerHold.set(window, mode);
}

LRESULT Root::mouseMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        // The system reports the pointer again where it is when the capture ends: that is no motion.
        const bool repeated = captureJustEnded && lParam == captureEndedAt;
        // Cleared by the first motion whatever its position, so at most one message is dropped
        // after a capture ends.
        captureJustEnded = false;
        if (repeated)
            return 0;
        const Point<float> point = pointOf(lParam);
        const std::uint32_t word = gui::mouseWord(wParam);
        const Point<float> moved = pointerHold.movedTo(lParam);
        // While the pointer is locked, views get distances only: no entry, hover or position is
        // reported.
        if (pointerHold.isLocked()) {
            if (moved.x != 0.0f || moved.y != 0.0f)
                mouseMovedBy(moved, word);
            return 0;
        }
        if (!mouseInside) {
            mouseEntered(point, word);
            mouseInside = true;
            // Windows ends the tracking once it has sent WM_MOUSELEAVE, so the request is made
            // again on each entry.
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
            trackMouseEvent(&request);
        }
        mouseMoved(point, word);
        return 0;
    }
    case WM_MOUSEWHEEL:
        return mouseWheel(gui::wheelDistance(wParam), gui::mouseWord(wParam)) ? 1 : 0;
    case WM_MOUSELEAVE:
        mouseInside = false;
        mouseLeft();
        return 0;
    case WM_INPUT:
        if (pointerHold.isLocked())
            mouseMovedBy(gui::PointerHold::distanceOf(lParam), gui::mouseWord(wParam));
        return 0;
    default: {
        // A drag keeps reaching the root outside its window until its last button is up.
        const bool pressed = message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
        if (pressed && getCapture() != window)
            setCapture(window);
        // Any motion since the last message is reported before the button, so the two arrive in
        // the order they happened.
        const Point<float> moved = pointerHold.movedTo(lParam);
        if (moved.x != 0.0f || moved.y != 0.0f)
            mouseMovedBy(moved, gui::mouseWord(wParam));
        mouseButton(pointOf(lParam), gui::buttonCode(message));
        // On a release, wParam holds the buttons still down. With left and right held, letting go
        // of left leaves MK_RBUTTON set and the capture stays; letting go of right then ends it.
        if (!pressed && !(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && getCapture() == window) {
            releaseCapture();
            // Kept in packed form, to be compared with the lParam of the next motion.
            captureEndedAt = lParam;
            captureJustEnded = true;
        }
        return 0;
    }
    }
}

} // namespace tessera::gui3d
