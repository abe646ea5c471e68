/*
 * Gives a view its child window and device context, and turns that window's messages into virtual
 * calls. create hands the view to the window, viewProcedure stores it in the window's extra bytes
 * on WM_CREATE, and later messages find it there and go to onMessage. The frame travels both ways:
 * updateFrame moves the window, while WM_MOVE and WM_SIZE write the window's place back into the
 * frame, converted from pixels to units. Mouse input passes through pointerHold, which decides
 * whether the view hears of positions or distances.
 */
#include <tessera/gui/View.h>

#include <tessera/gui/IconPixels.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/Instance.h>
#include <tessera/gui/Window.h>

#include <platform/DeviceContext.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tessera::gui {

using namespace platform;

namespace {

std::once_flag viewClassRegistered;

// The view pointer lives in the first extra window bytes; they are as wide as a pointer.
constexpr int VIEW_INDEX = 0;

// Registration runs once per process, so the procedure of the first call serves the views created
// later too.
void registerViewClass(WNDPROC procedure)
{
    std::call_once(viewClassRegistered, [procedure] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Each window keeps a device context of its own, so the map and graphics modes that create
        // sets stay in force until destroy.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = procedure;
        windowClass.cbWndExtra = sizeof(View*);
        windowClass.hInstance = getInstance();
        windowClass.hIcon = loadIcon(nullptr, IDI_APPLICATION);
        windowClass.hCursor = loadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW);
        windowClass.lpszClassName = View::CLASS_NAME;
        registerClassEx(&windowClass);
    });
}

// 0 when the operation answered true, -1 otherwise.
LRESULT answer(bool result)
{
    return result ? 0 : -1;
}

} // namespace

// An axis that follows both edges stretches, one that follows only the far edge moves, and any
// other choice leaves it alone. With dw 20, a frame at x 10 and width 100 becomes width 120 for
// left and right, or x 30 for right alone.
void followEdges(Rectangle& frame, std::uint32_t flags, float dw, float dh)
{
    const std::uint32_t horizontal = flags & (FOLLOW_LEFT | FOLLOW_RIGHT);
    const std::uint32_t vertical = flags & (FOLLOW_TOP | FOLLOW_BOTTOM);
    if (horizontal == (FOLLOW_LEFT | FOLLOW_RIGHT))
        frame.width += dw;
    else if (horizontal == FOLLOW_RIGHT)
        frame.x += dw;
    if (vertical == (FOLLOW_TOP | FOLLOW_BOTTOM))
        frame.height += dh;
    else if (vertical == FOLLOW_BOTTOM)
        frame.y += dh;
}

View::View(const Rectangle& frame) : bounds{0, 0, frame.width, frame.height}, frame(frame)
{
    updateTransform();
}

// A virtual call that removeView makes on this view reaches View's own version, because the
// derived part is already gone. Subclasses that need their own cleanup must do it in their own
// destructor.
View::~View()
{
    if (window)
        window->removeView(this);
    if (imageCursor)
        destroyCursor(imageCursor);
}

// The null handle for HIDDEN is deliberate: setting it shows no cursor. The system cursors are
// shared and need no release, whereas imageCursor belongs to the view.
HCURSOR View::currentCursor() const
{
    switch (cursorShape) {
    case CursorShape::IBEAM:
        return loadCursor(nullptr, IDC_IBEAM);
    case CursorShape::CROSSHAIR:
        return loadCursor(nullptr, IDC_CROSS);
    case CursorShape::HAND:
        return loadCursor(nullptr, IDC_HAND);
    case CursorShape::WAIT:
        return loadCursor(nullptr, IDC_WAIT);
    case CursorShape::RESIZE_HORIZONTAL:
        return loadCursor(nullptr, IDC_SIZEWE);
    case CursorShape::RESIZE_VERTICAL:
        return loadCursor(nullptr, IDC_SIZENS);
    case CursorShape::RESIZE_DIAGONAL_DOWN:
        return loadCursor(nullptr, IDC_SIZENWSE);
    case CursorShape::RESIZE_DIAGONAL_UP:
        return loadCursor(nullptr, IDC_SIZENESW);
    case CursorShape::MOVE:
        return loadCursor(nullptr, IDC_SIZEALL);
    case CursorShape::NOT_ALLOWED:
        return loadCursor(nullptr, IDC_NO);
    case CursorShape::HIDDEN:
        return nullptr;
    case CursorShape::IMAGE:
        return imageCursor;
    case CursorShape::ARROW:
    default:
        return loadCursor(nullptr, IDC_ARROW);
    }
}

void View::setCursor(CursorShape shape)
{
    // Without an image currentCursor would return null and hide the pointer, so the arrow stands
    // in.
    if (shape == CursorShape::IMAGE && !imageCursor)
        shape = CursorShape::ARROW;
    cursorShape = shape;
    // Otherwise the next WM_SETCURSOR shows it.
    if (handleOfView && mouseInside)
        platform::setCursor(currentCursor());
}

// The new cursor is built completely before the old one is touched, so a failure leaves the
// present cursor and shape as they were.
bool View::setCursor(graphics::Image& image, int hotX, int hotY)
{
    std::vector<std::uint32_t> pixels;
    if (!iconPixels(image, pixels))
        return false;
    HCURSOR made = createCursorFromPixels(image.getWidth(), image.getHeight(), pixels.data(), hotX, hotY);
    if (!made)
        return false;
    HCURSOR previous = imageCursor;
    imageCursor = made;
    setCursor(CursorShape::IMAGE);
    // Once it no longer shows.
    if (previous)
        destroyCursor(previous);
    return true;
}

bool View::handle(application::Message*)
{
    return true;
}

Size View::getSize()
{
    return Size{frame.width, frame.height};
}

bool View::reserved1()
{
    return true;
}

bool View::draw(Context&, const Rectangle&)
{
    return true;
}

// A nested view's window is a child of its parent view's window, so the parent must be created
// first.
bool View::create()
{
    const graphics::Transform<float>& t = localTransform;
    float x0 = t.m00 * bounds.x + t.m01 * bounds.y + t.tx;
    float y0 = t.m10 * bounds.x + t.m11 * bounds.y + t.ty;
    // Width and height use only the matrix's linear part, since tx and ty move a corner but do not
    // change an extent.
    float w = t.m00 * bounds.width + t.m01 * bounds.height;
    float h = t.m10 * bounds.width + t.m11 * bounds.height;
    HWND parent = parentView ? parentView->handleOfView : (window ? window->getHandle() : nullptr);
    registerViewClass(&View::viewProcedure);
    const float unit = getPixelsPerUnit();
    // The last argument is this view, which WM_CREATE delivers to viewProcedure while this call is
    // still running.
    handleOfView = createWindowEx(0, CLASS_NAME, "view", WS_CHILD | WS_VISIBLE, toPixels(frame.x + x0, unit),
                                  toPixels(frame.y + y0, unit), toPixels(w, unit), toPixels(h, unit), parent, nullptr,
                                  getInstance(), this);
    deviceContext = getDC(handleOfView);
    setMapMode(deviceContext, MM_TEXT);
    setGraphicsMode(deviceContext, GM_ADVANCED);
    context = Context(handleOfView, deviceContext);
    mouseInside = false;
    // Published last, so invalidate answers false until the window and its device context are
    // ready.
    invalidationTarget.store(handleOfView);
    return true;
}

// Answers false when there is nothing to destroy, so a second call does no harm. The invalidation
// target is cleared first, so that later invalidate calls stop before the handle goes, and the
// device context is released while its window still exists.
bool View::destroy()
{
    if (!handleOfView || !deviceContext)
        return false;
    invalidationTarget.store(nullptr);
    // The pointer is let go with the window.
    pointerHold = PointerHold();
    releaseDC(handleOfView, deviceContext);
    destroyWindow(handleOfView);
    handleOfView = nullptr;
    deviceContext = nullptr;
    context.clear();
    return true;
}

// The platform answers false for a window destroyed meanwhile, so a stale handle read here is harmless.
bool View::invalidate()
{
    HWND target = invalidationTarget.load();
    return target && invalidateRect(target, nullptr, TRUE);
}

bool View::invalidate(const Rectangle& area)
{
    HWND target = invalidationTarget.load();
    if (!target)
        return false;
    // The edges are rounded outwards so that a partly covered pixel is included: x 1.2 with width
    // 2.5 gives left 1 and right 4.
    RECT rectangle{static_cast<std::int32_t>(std::floor(area.x)), static_cast<std::int32_t>(std::floor(area.y)),
                   static_cast<std::int32_t>(std::ceil(area.x + area.width)),
                   static_cast<std::int32_t>(std::ceil(area.y + area.height))};
    return invalidateRect(target, &rectangle, TRUE);
}

bool View::activated()
{
    return true;
}

bool View::deactivated()
{
    return true;
}

bool View::resized(const Size&)
{
    return true;
}

bool View::reserved2()
{
    return true;
}

bool View::focusLost()
{
    return true;
}

bool View::keyDown(int)
{
    return true;
}

bool View::keyUp(int)
{
    return true;
}

bool View::keyTyped(int, std::uint32_t)
{
    return true;
}

bool View::mouseMoved(const Point&, std::uint32_t)
{
    return true;
}

bool View::mouseButton(const Point&, std::uint32_t)
{
    return true;
}

bool View::mouseEntered(const Point&, std::uint32_t)
{
    return true;
}

bool View::mouseLeft()
{
    return true;
}

// False here makes WM_MOUSEWHEEL answer 0; an override returns true to report that it used the
// wheel.
bool View::mouseWheel(float, std::uint32_t)
{
    return false;
}

bool View::mouseMovedBy(const Point&, std::uint32_t)
{
    return true;
}

// Before create there is no window to hold the pointer in, so only FREE succeeds.
bool View::setPointerMode(PointerMode mode)
{
    return pointerHold.set(handleOfView, mode);
}

// Combines the local transform with the frame's offset and then with the parent's stored window
// transform, so the parent has to be up to date before its children.
bool View::updateTransform()
{
    windowTransform = localTransform.translated(Point{frame.x, frame.y});
    if (parentView)
        windowTransform = parentView->windowTransform.compose(windowTransform);
    return true;
}

void View::updateFrame()
{
    bounds = localTransform.inverseMapRectangle(graphics::Transform<float>::offset(frame, Point{frame.x, frame.y}));
    updateTransform();
    // Until the window runs, resized is called directly. Afterwards the platform's WM_MOVE and
    // WM_SIZE bring the call, once the child window has really changed.
    if (!window || !window->isRunning()) {
        resized(Size{frame.width, frame.height});
        return;
    }
    const float unit = getPixelsPerUnit();
    // SWP_NOCOPYBITS discards the old contents, so the view is painted anew instead of keeping
    // pixels from its former size.
    setWindowPos(handleOfView, nullptr, toPixels(frame.x, unit), toPixels(frame.y, unit), toPixels(frame.width, unit),
                 toPixels(frame.height, unit), SWP_NOZORDER | SWP_NOCOPYBITS);
}

float View::getPixelsPerUnit() const
{
    return window ? window->getPixelsPerUnit() : 1.0f;
}

Size View::getPixelSize() const
{
    const graphics::Transform<float>& t = windowTransform;
    const float unit = getPixelsPerUnit();
    return Size{static_cast<float>(toPixels(bounds.width * t.m00 + bounds.height * t.m01, unit)),
                static_cast<float>(toPixels(bounds.width * t.m10 + bounds.height * t.m11, unit))};
}

// The handle must belong to the view class, because the extra bytes of another class's window
// would be read as a view pointer. Null until WM_CREATE has stored the view.
View* View::fromHandle(HWND window)
{
    return reinterpret_cast<View*>(getWindowLongPtr(window, VIEW_INDEX));
}

LRESULT View::viewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
        setWindowLongPtr(window, VIEW_INDEX, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        return 0;
    }
    View* view = fromHandle(window);
    // Some messages arrive before WM_CREATE, while no view is stored yet; they get the default
    // handling.
    if (!view)
        return defWindowProc(window, message, wParam, lParam);
    return view->onMessage(window, message, wParam, lParam);
}

bool View::compositionStarted()
{
    return true;
}

bool View::compositionUpdated(const String&, std::int32_t)
{
    return true;
}

bool View::compositionEnded()
{
    return true;
}

// The wish is stored even when the answer is false, which here means that the view has no window
// or does not hold its focus.
bool View::setCompositionEnabled(bool enabled)
{
    compositionWanted = enabled;
    if (!window || window->getFocusView() != this)
        return false;
    return window->updateComposition();
}

bool View::setCompositionCaret(const Rectangle& caret)
{
    if (!window || !window->getHandle())
        return false;
    // The window's client pixels: the input method's spot is in the top-level window.
    const float unit = getPixelsPerUnit();
    Point first = windowTransform.map(Point{caret.x, caret.y});
    Point last = windowTransform.map(Point{caret.x + caret.width, caret.y + caret.height});
    // A transform may flip the caret, so the corners are sorted: if x 10 and 12 map to 90 and 88,
    // the left edge must be 88.
    RECT area{toPixels(std::min(first.x, last.x), unit), toPixels(std::min(first.y, last.y), unit),
              toPixels(std::max(first.x, last.x), unit), toPixels(std::max(first.y, last.y), unit)};
    return platform::setCompositionCaret(window->getHandle(), area) != FALSE;
}

// The composing flag keeps a repeated start, or an end without a start, from reaching the
// callbacks.
void View::onComposition(HWND handle, UINT message)
{
    if (!compositionWanted)
        return;
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        if (!composing) {
            composing = true;
            compositionStarted();
        }
        break;
    case WM_IME_COMPOSITION: {
        std::string text;
        int caret = 0;
        if (!getCompositionText(handle, text, &caret))
            break;
        // Text may come without a start message before it; the start is then reported here, so
        // that compositionUpdated follows compositionStarted.
        if (!composing) {
            composing = true;
            compositionStarted();
        }
        compositionUpdated(String(text.c_str()), caret);
        break;
    }
    case WM_IME_ENDCOMPOSITION:
        if (composing) {
            composing = false;
            compositionEnded();
        }
        break;
    default:
        break;
    }
}

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const float unit = getPixelsPerUnit();
    // Worked out for every message, but meaningful only where lParam holds a position.
    Point point{pointX(lParam) / unit, pointY(lParam) / unit};
    switch (message) {
    // A move is also reported through resized, with the size unchanged.
    case WM_MOVE:
        frame.x = point.x;
        frame.y = point.y;
        resized(Size{frame.width, frame.height});
        return 0;
    case WM_SIZE:
        // The client size comes packed in lParam in pixels: 640 by 480 at 2 pixels per unit makes
        // a frame of 320 by 240.
        frame.width = static_cast<float>(LOWORD(static_cast<std::uintptr_t>(lParam))) / unit;
        frame.height = static_cast<float>(HIWORD(static_cast<std::uintptr_t>(lParam))) / unit;
        resized(Size{frame.width, frame.height});
        return 0;
    case WM_PAINT:
        return onPaint(window);
    // Claims that the background is erased, so the class brush is not painted over the area before
    // draw and does not flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN: {
        // An auto-repeat calls nothing.
        KeyMessageScope scope(lParam);
        return isAutoRepeat(lParam) ? -1 : answer(keyDown(static_cast<int>(wParam)));
    }
    case WM_KEYUP: {
        KeyMessageScope scope(lParam);
        return answer(keyUp(static_cast<int>(wParam)));
    }
    case WM_CHAR: {
        KeyMessageScope scope(lParam);
        return answer(keyTyped(static_cast<int>(wParam), modifierWord()));
    }
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        onComposition(window, message);
        return 0;
    case WM_MOUSEMOVE:
        return onMouseMove(window, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        // A drag keeps reaching the view outside it until its last button is up.
        bool pressed = message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
        // A second button pressed during a drag finds the capture already held and leaves it in
        // place.
        if (pressed && getCapture() != window)
            setCapture(window);
        // A button message can carry motion not yet reported; while locked, that distance is
        // delivered before the button itself.
        Point moved = pointerHold.movedTo(lParam);
        if (moved.x != 0.0f || moved.y != 0.0f)
            mouseMovedBy(Point{moved.x / unit, moved.y / unit}, mouseWord(wParam));
        LRESULT result = answer(mouseButton(point, buttonCode(message)));
        // On a release wParam tells which buttons are still down. With left and right held,
        // letting go of left leaves MK_RBUTTON set, so the capture stays until right is up too.
        if (!pressed && !(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && getCapture() == window) {
            releaseCapture();
            captureEndedAt = lParam;
            captureJustEnded = true;
        }
        return result;
    }
    case WM_MOUSEWHEEL:
        return mouseWheel(wheelDistance(wParam), mouseWord(LOWORD(wParam))) ? 1 : 0;
    case WM_INPUT: {
        // Device motion counts only under a lock; otherwise WM_MOUSEMOVE already reports the
        // pointer.
        if (!pointerHold.isLocked())
            return 0;
        Point distance = PointerHold::distanceOf(lParam);
        return answer(mouseMovedBy(Point{distance.x / unit, distance.y / unit}, mouseWord(wParam)));
    }
    case WM_MOUSELEAVE:
        // The next move then counts as an entry and asks for leave tracking again.
        mouseInside = false;
        mouseLeft();
        return 0;
    case WM_QUERYNEWPALETTE:
        return 0;
    case WM_PALETTECHANGED:
        return reinterpret_cast<HWND>(wParam) == window ? defWindowProc(window, message, wParam, lParam) : 0;
    case WM_SETCURSOR:
        // The view's own cursor over its client area; elsewhere the system's.
        if (reinterpret_cast<HWND>(wParam) != window || LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT)
            return defWindowProc(window, message, wParam, lParam);
        platform::setCursor(currentCursor());
        // TRUE ends the handling here, so the default cursor does not replace the one just set.
        return TRUE;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

// The first movement inside the view enters it and asks to hear when the pointer leaves.
LRESULT View::onMouseMove(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The system reports the pointer again where it is when the capture ends: that is no motion.
    bool repeated = captureJustEnded && lParam == captureEndedAt;
    // Cleared by the first move whether or not it matches, so a later return to the same point is
    // real motion.
    captureJustEnded = false;
    if (repeated)
        return 0;
    const float unit = getPixelsPerUnit();
    Point point{pointX(lParam) / unit, pointY(lParam) / unit};
    std::uint32_t mouse = mouseWord(wParam);
    // Called even when the pointer is free, so that a lock starting later measures from the latest
    // point. From (100, 50) to (103, 48) it gives (3, -2) while locked.
    Point moved = pointerHold.movedTo(lParam);
    // A locked pointer has no useful position, so neither mouseEntered nor mouseMoved is called,
    // and a zero distance is dropped.
    if (pointerHold.isLocked())
        return moved.x == 0.0f && moved.y == 0.0f ? 0
                                                  : answer(mouseMovedBy(Point{moved.x / unit, moved.y / unit}, mouse));
    if (!mouseInside) {
        // mouseInside is still false during this call, so a setCursor made from it only records
        // the shape.
        mouseEntered(point, mouse);
        mouseInside = true;
        // The request is good for one WM_MOUSELEAVE, which is why each entry makes it again.
        TRACKMOUSEEVENT tracking{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
        trackMouseEvent(&tracking);
    }
    return answer(mouseMoved(point, mouse));
}

LRESULT View::onPaint(HWND window)
{
    PAINTSTRUCT paint{};
    // beginPaint marks the area as painted; without it the platform would keep sending WM_PAINT.
    // Each call needs its endPaint.
    beginPaint(window, &paint);
    const RECT& area = paint.rcPaint;
    draw(context,
         Rectangle{static_cast<float>(area.left), static_cast<float>(area.top),
                   static_cast<float>(area.right - area.left + 1), static_cast<float>(area.bottom - area.top + 1)});
    endPaint(window, &paint);
    return 0;
}

} // namespace tessera::gui
