/*
 * Runs a top-level system window on a looper thread and passes its events to overridable calls and
 * to its views. open() starts the thread, sends WINDOW_CREATE and waits on done until the handler
 * has answered; close() does the same with WINDOW_DESTROY. System messages reach windowProcedure,
 * which finds the Window in the system window's user data, and onMessage then converts client
 * pixels into units and makes the matching call. A new size travels through onSize, resized and
 * layOut to the views, while focusView receives the wheel and composition events. The flag created
 * and the count openWindows have to change together.
 */
#include <tessera/gui/Window.h>

#include <tessera/application/Application.h>
#include <tessera/application/Message.h>
#include <tessera/gui/IconPixels.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/Instance.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/View.h>

#include <atomic>
#include <mutex>

namespace tessera::gui {

using namespace platform;

namespace {

// The class is registered once and shared by the windows made here, so the procedure given on the
// first successful call is the one that stays.
std::once_flag windowClassRegistered;

// How often open() looks whether the window's thread still runs while it waits for the window.
constexpr std::uint32_t THREAD_CHECK_MILLISECONDS = 100;

// Windows whose system window exists, for the application's quit-when-the-last-window-closes opt-in.
std::atomic<int> openWindows{0};

// Called after WM_CLOSE has been handled. If an override of closeRequested keeps its window, the
// count stays above zero and no quit is posted; a close() from code does not come through here.
void quitIfLastWindowClosed()
{
    application::Application* application = application::Application::getApplication();
    if (application && application->getQuitWhenLastWindowCloses() && openWindows.load() == 0)
        application::post(application, application::APPLICATION_QUIT);
}

void registerWindowClass(WNDPROC procedure)
{
    std::call_once(windowClassRegistered, [procedure] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // CS_OWNDC gives each window a device context of its own, so the modes createWindow sets
        // on it last from one paint to the next. The redraw styles repaint the whole client area
        // when its size changes.
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = getInstance();
        windowClass.hIcon = loadIcon(nullptr, IDI_APPLICATION);
        windowClass.hCursor = loadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW);
        windowClass.lpszClassName = Window::CLASS_NAME;
        registerClassEx(&windowClass);
    });
}

// Null when the message carries no "view" parameter; the request handlers then do nothing and
// still answer true.
View* viewParameter(application::Message* message)
{
    application::Message::Parameter* parameter = message->find("view");
    return parameter ? parameter->get<View*>() : nullptr;
}

// The frame's position is in screen pixels already; its size is in the window's units.
RECT outerRectangle(const Rectangle& frame, std::uint32_t style, float unit, float scale)
{
    int x = static_cast<int>(frame.x);
    int y = static_cast<int>(frame.y);
    // Starts from the client area wanted and lets the system add the borders for the given style
    // and DPI. With 800 units at 1.5 pixels per unit the client part is 1200 pixels wide, and a
    // scale of 1.5 asks for borders at 144 DPI.
    RECT rectangle{x, y, x + toPixels(frame.width, unit), y + toPixels(frame.height, unit)};
    if (scale == 1.0f)
        adjustWindowRectEx(&rectangle, style, FALSE, WS_EX_CLIENTEDGE);
    else
        adjustWindowRectExForDpi(&rectangle, style, FALSE, WS_EX_CLIENTEDGE,
                                 static_cast<UINT>(std::lround(scale * USER_DEFAULT_SCREEN_DPI)));
    return rectangle;
}

// 96 DPI is scale 1, so 144 gives 1.5. A DPI of 0, meaning none is known, counts as 1.
float scaleOfDpi(UINT dpi)
{
    return dpi ? static_cast<float>(dpi) / static_cast<float>(USER_DEFAULT_SCREEN_DPI) : 1.0f;
}

} // namespace

Window::~Window()
{
    // The system window and the views' child windows have to go first, on the looper thread; the
    // removals below then find created false and only detach the views.
    if (isRunning())
        close();
    while (View* view = views.getFirst())
        removeView(view);
    if (icon)
        destroyIcon(icon);
}

// A failure at either step leaves the previous icon in place. Without a system window the icon is
// just kept, and createWindow applies it later.
bool Window::setIcon(graphics::Image& image)
{
    std::vector<std::uint32_t> pixels;
    if (!iconPixels(image, pixels))
        return false;
    HICON made = createIconFromPixels(image.getWidth(), image.getHeight(), pixels.data());
    if (!made)
        return false;
    HICON previous = icon;
    icon = made;
    applyIcon();
    // Once the window no longer shows it.
    if (previous)
        destroyIcon(previous);
    return true;
}

namespace {

// Serves two searches with one callback: by index (wanted gives wantedHandle) or by handle (of
// gives found). The defaults of the unused half match no monitor, since indices start at 0 and
// handles are not null.
struct MonitorSearch {
    int wanted = -1;
    platform::HMONITOR wantedHandle = nullptr;
    platform::HMONITOR of = nullptr;
    int index = 0;
    int found = -1;
};

// The primary monitor is index 0, as getMonitors() orders them; the others follow in the system's order.
BOOL findMonitor(platform::HMONITOR monitor, platform::HDC, platform::RECT*, platform::LPARAM data)
{
    auto& search = *reinterpret_cast<MonitorSearch*>(data);
    platform::MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (!platform::getMonitorInfo(monitor, &info))
        return TRUE;
    // Only monitors other than the primary advance the count. If the system lists A, the primary,
    // then B, they get 1, 0 and 2. A monitor whose information cannot be read is skipped without
    // taking a number.
    search.index += (info.dwFlags & platform::MONITORINFOF_PRIMARY) ? 0 : 1;
    int index = (info.dwFlags & platform::MONITORINFOF_PRIMARY) ? 0 : search.index;
    if (index == search.wanted)
        search.wantedHandle = monitor;
    if (monitor == search.of)
        search.found = index;
    return TRUE;
}

} // namespace

bool Window::setFullScreen(bool on, int monitor)
{
    if (!handleOfWindow)
        return false;
    if (!on) {
        // Leaving full screen when the window is not in it succeeds without a platform call. The
        // flag changes only after the platform agreed, so a refusal leaves it true.
        if (fullScreen && !platform::setFullScreen(handleOfWindow, FALSE))
            return false;
        fullScreen = false;
        return true;
    }
    // Stays null for a negative monitor, which leaves the choice to setFullScreenOn; an index that
    // no monitor has fails before anything changes.
    platform::HMONITOR chosen = nullptr;
    if (monitor >= 0) {
        MonitorSearch search;
        search.wanted = monitor;
        platform::enumDisplayMonitors(nullptr, nullptr, &findMonitor, reinterpret_cast<platform::LPARAM>(&search));
        if (!search.wantedHandle)
            return false;
        chosen = search.wantedHandle;
    }
    if (!platform::setFullScreenOn(handleOfWindow, chosen))
        return false;
    fullScreen = true;
    return true;
}

int Window::getMonitor() const
{
    if (!handleOfWindow)
        return -1;
    MonitorSearch search;
    // A window lying outside all monitors counts as being on the nearest one, so -1 is left for a
    // missing window or a monitor the enumeration did not report.
    search.of = platform::monitorFromWindow(handleOfWindow, platform::MONITOR_DEFAULTTONEAREST);
    platform::enumDisplayMonitors(nullptr, nullptr, &findMonitor, reinterpret_cast<platform::LPARAM>(&search));
    return search.found;
}

// The one image serves both sizes; the desktop scales it.
void Window::applyIcon()
{
    if (!handleOfWindow || !icon)
        return;
    platform::sendMessage(handleOfWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    platform::sendMessage(handleOfWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

bool Window::setScaled(bool inUnits)
{
    // createWindow works out the outer size and the frame from this setting, so it is fixed once
    // the window exists.
    if (handleOfWindow)
        return false;
    scaled = inUnits;
    return true;
}

Size Window::getPixelSize() const
{
    // The real client area when there is a window; before that, the size the frame would take at
    // the current pixels per unit.
    RECT client{};
    if (handleOfWindow && getClientRect(handleOfWindow, &client))
        return Size{static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top)};
    const float unit = getPixelsPerUnit();
    return Size{static_cast<float>(toPixels(frame.width, unit)), static_cast<float>(toPixels(frame.height, unit))};
}

bool Window::scaleChanged(float, const Rectangle&)
{
    return true;
}

bool Window::monitorsChanged()
{
    return true;
}

// The system's rectangle is taken as it is: a size worked out here from the old one would drift by the
// frame's rounding on every change.
LRESULT Window::onDpiChanged(WPARAM wParam, LPARAM lParam)
{
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    float now = scaleOfDpi(LOWORD(wParam));
    if (!suggested)
        return 0;
    Rectangle rectangle{static_cast<float>(suggested->left), static_cast<float>(suggested->top),
                        static_cast<float>(suggested->right - suggested->left),
                        static_cast<float>(suggested->bottom - suggested->top)};
    // Compared before scale is overwritten below. Windows that are not scaled keep their size but
    // are still told through scaleChanged.
    bool changed = now != scale;
    // The new scale first: the WM_SIZE that follows reads the pixels in its units.
    scale = now;
    if (scaled && changed) {
        // A full-screen window keeps covering its monitor.
        if (!fullScreen)
            setWindowPos(handleOfWindow, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Where the pixels stayed, the size in units changed; the views' child windows take the new pixels.
        onSize(handleOfWindow);
        // Views with resize flags 0 are passed over by layOut, yet their pixel size changed too,
        // so each view is updated here whatever its flags.
        for (View* view : views)
            view->updateFrame();
    }
    if (changed)
        scaleChanged(scale, rectangle);
    return 0;
}

// Runs on the looper thread. The create and destroy requests both end by signalling done, on
// failure too, because open() or close() is waiting for it.
bool Window::handle(application::Message* message)
{
    switch (message->getWhat()) {
    case WINDOW_CREATE:
        return onCreateRequest();
    case WINDOW_DESTROY:
        return onDestroyRequest();
    case WINDOW_DRAW_VIEW:
        return onDrawViewRequest(message);
    case WINDOW_LAYOUT_VIEW:
        return onLayoutViewRequest(message);
    default:
        return Looper::handle(message);
    }
}

bool Window::onCreateRequest()
{
    // On failure created stays false, and that is what open() returns once done has been
    // signalled.
    if (!createWindow()) {
        quit();
        done.signal();
        return false;
    }
    created = true;
    ++openWindows;
    // The opener is released only once the views have their windows: it may hand their handles to other
    // threads (a ticker) as soon as open() returns.
    createViews();
    // A focus view chosen before the window existed could not have composition turned on then; it
    // is tried here.
    updateComposition();
    showWindow(handleOfWindow, SW_SHOW);
    updateWindow(handleOfWindow);
    done.signal();
    return true;
}

bool Window::onDestroyRequest()
{
    // The composing view hears of the end while its child window still exists. The views' windows
    // then go before the window that contains them.
    endComposition(focusView);
    compositionInWindow = false;
    destroyViews();
    destroyWindow();
    // Lowers the count only if this window was counted, so a repeated request cannot take it below
    // the true number.
    if (created)
        --openWindows;
    created = false;
    done.signal();
    return true;
}

bool Window::onDrawViewRequest(application::Message* message)
{
    View* view = viewParameter(message);
    if (!view)
        return true;
    PAINTSTRUCT paint{};
    beginPaint(handleOfWindow, &paint);
    // Paints the view's full bounds through the window's own context, not the one the view holds.
    view->draw(context, view->bounds);
    endPaint(handleOfWindow, &paint);
    return true;
}

bool Window::onLayoutViewRequest(application::Message* message)
{
    // Repeats the current frame size to the view; the frame itself is not changed.
    if (View* view = viewParameter(message))
        view->resized(Size{view->frame.width, view->frame.height});
    return true;
}

bool Window::createViews()
{
    for (View* view : views)
        view->create();
    return true;
}

bool Window::destroyViews()
{
    for (View* view : views)
        view->destroy();
    return true;
}

// The default answer to the user closing the window. An override that does not call close() keeps
// it open, as WM_CLOSE is not passed on to the system's default handling.
bool Window::closeRequested()
{
    close();
    return true;
}

bool Window::activated()
{
    for (View* view : views)
        view->activated();
    return true;
}

bool Window::deactivated()
{
    for (View* view : views)
        view->deactivated();
    return true;
}

bool Window::moved(const Point&)
{
    previousFrame = frame;
    return true;
}

bool Window::resized(const Size&)
{
    // The views get the difference from the last size laid out: from 800 by 600 to 1000 by 600 is
    // (200, 0), which widens a view following left and right by 200 and shifts one following only
    // the right edge by 200. previousFrame must be updated afterwards, or the same growth would be
    // applied again.
    layOut(frame.width - previousFrame.width, frame.height - previousFrame.height);
    previousFrame = frame;
    return true;
}

// Views with flags 0 keep their frames; the others stretch or move with the client area.
void Window::layOut(float dw, float dh)
{
    if (dw == 0.0f && dh == 0.0f)
        return;
    for (View* view : views) {
        if (!view->resizeFlags)
            continue;
        followEdges(view->frame, view->resizeFlags, dw, dh);
        view->updateFrame();
    }
}

bool Window::draw(Context&, const Rectangle&)
{
    return true;
}

bool Window::keyDown(int)
{
    return true;
}

bool Window::keyUp(int)
{
    return true;
}

bool Window::keyTyped(int, std::uint32_t)
{
    return true;
}

bool Window::mouseMoved(const Point&, std::uint32_t)
{
    return true;
}

bool Window::mouseButton(const Point&, std::uint32_t)
{
    return true;
}

// The wheel goes to the focus view wherever the pointer is; without one it counts as used.
bool Window::mouseWheel(float distance, std::uint32_t mouse)
{
    return focusView ? focusView->mouseWheel(distance, mouse) : true;
}

bool Window::open()
{
    // A window opens once at a time; after a close() it may be opened again.
    if (isRunning() || created)
        return false;
    // A window that closed itself ended its loop on its own thread; the ended thread is collected here.
    if (getThread())
        quit();
    // Its GL views will ask for pixel formats: what they need may load while the window is made.
    for (View* view : views) {
        if (dynamic_cast<OpenGL*>(view)) {
            platform::prefetchPixelFormats();
            break;
        }
    }
    if (!start())
        return false;
    // A request that cannot be queued is never answered: nothing to wait for.
    if (!send(this, WINDOW_CREATE)) {
        quit();
        return false;
    }
    // Nor is one whose thread ends before it answers (a driver that ends it, say).
    while (!done.wait(THREAD_CHECK_MILLISECONDS)) {
        system::Thread* thread = getThread();
        if (thread && thread->hasEnded()) {
            // A thread that answered and then ended (a failed creation ends the loop) has answered.
            if (done.wait(0))
                break;
            return abandonOpen();
        }
    }
    // False when the creation handler ran but could not make the window.
    return created;
}

// The thread is collected; a window it had made counts as gone with it.
bool Window::abandonOpen()
{
    quit();
    if (created.exchange(false))
        --openWindows;
    return false;
}

bool Window::close()
{
    // False when there is nothing to close. Otherwise the looper thread destroys the windows
    // before quit() ends it; if the request cannot be queued there is no answer to wait for.
    if (!isRunning() || !created)
        return false;
    if (send(this, WINDOW_DESTROY))
        done.wait();
    quit();
    return true;
}

// Refuses null, a view already in a window and a view with a parent view. In an open window the
// child window is made at once on the calling thread, which therefore has to be the looper thread.
bool Window::addView(View* view)
{
    if (!view || view->window || view->parentView)
        return false;
    views.add(view);
    addHandler(view);
    view->window = this;
    if (created)
        view->create();
    return true;
}

bool Window::removeView(View* view)
{
    if (!view || view->window != this || view->parentView)
        return false;
    // The view ends its composition, then loses the focus, while it is still attached. focusView
    // is cleared before updateComposition so that composition is turned off instead of being set
    // up for the leaving view.
    if (focusView == view) {
        endComposition(view);
        view->focusLost();
        focusView = nullptr;
        if (created)
            updateComposition();
    }
    if (created)
        view->destroy();
    view->window = nullptr;
    // The handler list holds a reference too: the chain's goes last, so the view outlives both removals.
    removeHandler(view);
    views.remove(view);
    return true;
}

void Window::setTitle(const String& text)
{
    title = text;
    if (handleOfWindow)
        setWindowText(handleOfWindow, title.getText());
}

bool Window::setClipboardText(const String& text)
{
    platform::HWND handle = handleOfWindow;
    return handle && platform::setClipboardText(handle, std::string(text.getText(), text.getLength()));
}

bool Window::getClipboardText(String& text, std::uint32_t timeout) const
{
    platform::HWND handle = handleOfWindow;
    std::string found;
    if (!handle || !platform::getClipboardText(handle, found, timeout))
        return false;
    text = found.c_str();
    return true;
}

void Window::setSize(const Size& size)
{
    frame.width = size.width;
    frame.height = size.height;
    // Without a system window no WM_SIZE will come, so the views are laid out directly. With one,
    // onSize reads back the client size the system really gave.
    if (!handleOfWindow) {
        resized(size);
        return;
    }
    RECT outer = outerRectangle(frame, style, getPixelsPerUnit(), scale);
    setWindowPos(handleOfWindow, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS);
}

// Null takes the focus from the present view. The old view's composition ends before focusLost,
// and choosing the same view again calls nothing.
bool Window::setFocusView(View* view)
{
    if (view && view->window != this)
        return false;
    if (view == focusView)
        return true;
    if (focusView) {
        endComposition(focusView);
        focusView->focusLost();
    }
    focusView = view;
    if (created)
        updateComposition();
    return true;
}

bool Window::updateComposition()
{
    // Composition comes to the window only if the focus view asked for it and the platform agreed;
    // in any other case a composition under way is ended here.
    const bool wanted = focusView && focusView->compositionWanted;
    const bool inWindow = handleOfWindow && setCompositionInWindow(handleOfWindow, wanted ? TRUE : FALSE);
    compositionInWindow = wanted && inWindow;
    if (!compositionInWindow)
        endComposition(focusView);
    return compositionInWindow;
}

void Window::endComposition(View* view)
{
    if (!view || !view->composing)
        return;
    // Cleared before the call, so that an override which leads back here does not get a second
    // compositionEnded.
    view->composing = false;
    view->compositionEnded();
}

bool Window::createWindow()
{
    registerWindowClass(&Window::windowProcedure);
    style = STYLE;
    // A new window starts on the primary monitor; one that the system puts elsewhere takes that one's scale.
    scale = scaleOfDpi(getDpiForSystem());
    // Messages sent during creation can reach onSize, which overwrites the frame, so the size
    // asked for is kept aside.
    const Size asked{frame.width, frame.height};
    RECT outer = outerRectangle(frame, style, getPixelsPerUnit(), scale);
    HWND window =
        createWindowEx(WS_EX_CLIENTEDGE, CLASS_NAME, title.getText(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                       outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, getInstance(), this);
    if (!window)
        return false;
    handleOfWindow = window;
    // If the system is at scale 1 but the window landed on a monitor at 1.5, a scaled window 800
    // units wide needs 1200 client pixels, so its outer size is worked out again. An unscaled
    // window only records the scale.
    if (float actual = scaleOfDpi(getDpiForWindow(window)); actual != scale) {
        scale = actual;
        if (scaled) {
            frame.width = asked.width;
            frame.height = asked.height;
            outer = outerRectangle(frame, style, getPixelsPerUnit(), scale);
            setWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    deviceContext = getDC(window);
    if (!deviceContext) {
        platform::destroyWindow(window);
        handleOfWindow = nullptr;
        return false;
    }
    setMapMode(deviceContext, MM_TEXT);
    // World transforms work only in advanced graphics mode, and onPaint sets one.
    setGraphicsMode(deviceContext, GM_ADVANCED);
    if (getDeviceCaps(deviceContext, RASTERCAPS) & RC_PALETTE)
        createPalette();
    RECT client{};
    getClientRect(window, &client);
    POINT origin{client.left, client.top};
    clientToScreen(window, &origin);
    const float unit = getPixelsPerUnit();
    // From here the frame describes the real client area: its origin in screen pixels, its size in
    // units, so 1200 pixels at 1.5 are 800. The system chose the position, whatever the frame held
    // before.
    frame = Rectangle{static_cast<float>(origin.x), static_cast<float>(origin.y),
                      static_cast<float>(client.right - client.left) / unit,
                      static_cast<float>(client.bottom - client.top) / unit};
    context = Context(window, deviceContext);
    // An icon set before the window existed is shown from here on.
    applyIcon();
    return true;
}

// The palette's colours are left as the system has them; only palette displays get here.
void Window::createPalette()
{
    logicalPalette = LOGPALETTE{};
    logicalPalette.palVersion = 0x300;
    logicalPalette.palNumEntries = 256;
    palette = platform::createPalette(&logicalPalette);
    if (HPALETTE replaced = selectPalette(deviceContext, palette, FALSE))
        deletePalette(replaced);
}

bool Window::destroyWindow()
{
    if (!handleOfWindow)
        return false;
    if (palette) {
        unrealizeObject(palette);
        deletePalette(palette);
    }
    // Released while the window's handle is still valid.
    if (deviceContext) {
        releaseDC(handleOfWindow, deviceContext);
        deviceContext = nullptr;
    }
    if (!platform::destroyWindow(handleOfWindow))
        return false;
    handleOfWindow = nullptr;
    palette = nullptr;
    context.clear();
    return true;
}

// Null until WM_CREATE has stored the pointer.
Window* Window::fromHandle(HWND window)
{
    return reinterpret_cast<Window*>(getWindowLongPtr(window, GWLP_USERDATA));
}

LRESULT Window::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The pointer is the this that createWindow passed as creation parameter. Returning 0 lets
        // the creation go on.
        setWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        return 0;
    }
    Window* owner = fromHandle(window);
    // Some messages arrive before WM_CREATE, when no Window is known yet; they get default
    // handling, except the size limits, which are left as the system filled them in.
    if (!owner)
        return message == WM_GETMINMAXINFO ? 1 : defWindowProc(window, message, wParam, lParam);
    return owner->onMessage(window, message, wParam, lParam);
}

LRESULT Window::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETMINMAXINFO:
        return onMinMaxInfo(lParam);
    case WM_MOVE:
        return onMove(window);
    case WM_SIZE:
        return onSize(window);
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE)
            activated();
        else
            deactivated();
        return 0;
    case WM_PAINT:
        return onPaint(window);
    case WM_DPICHANGED:
        return onDpiChanged(wParam, lParam);
    case WM_DISPLAYCHANGE:
        monitorsChanged();
        return 0;
    case WM_CLOSE:
        closeRequested();
        quitIfLastWindowClosed();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, so the system does not fill it before each paint; draw
        // has to cover what should not keep its old pixels.
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        routeKey(*this, focusView, message, wParam, lParam);
        return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        if (focusView && compositionInWindow)
            focusView->onComposition(window, message);
        return 0;
    case WM_MOUSEMOVE:
        // Client pixels become units: at 1.5 pixels per unit, pixel 300 is reported as 200.
        mouseMoved(Point{pointX(lParam) / getPixelsPerUnit(), pointY(lParam) / getPixelsPerUnit()}, mouseWord(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        mouseButton(Point{pointX(lParam) / getPixelsPerUnit(), pointY(lParam) / getPixelsPerUnit()},
                    buttonCode(message));
        return 0;
    case WM_MOUSEWHEEL:
        return mouseWheel(wheelDistance(wParam), mouseWord(LOWORD(wParam))) ? 1 : 0;
    case WM_QUERYNEWPALETTE:
        return onQueryNewPalette();
    case WM_PALETTECHANGED:
        return onPaletteChanged(window, wParam);
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

LRESULT Window::onMinMaxInfo(LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const float unit = getPixelsPerUnit();
    // The system applies both limits to the whole window, borders included, not to the client area
    // alone.
    info->ptMinTrackSize = POINT{toPixels(minimumSize.width, unit), toPixels(minimumSize.height, unit)};
    info->ptMaxTrackSize = POINT{toPixels(maximumSize.width, unit), toPixels(maximumSize.height, unit)};
    return 0;
}

LRESULT Window::onMove(HWND window)
{
    RECT client{};
    getClientRect(window, &client);
    POINT origin{client.left, client.top};
    clientToScreen(window, &origin);
    // The client area's origin on the screen, not the outer corner; it stays in pixels even in a
    // scaled window.
    frame.x = static_cast<float>(origin.x);
    frame.y = static_cast<float>(origin.y);
    moved(Point{frame.x, frame.y});
    return 0;
}

LRESULT Window::onSize(HWND window)
{
    RECT client{};
    getClientRect(window, &client);
    const float unit = getPixelsPerUnit();
    frame.width = static_cast<float>(client.right - client.left) / unit;
    frame.height = static_cast<float>(client.bottom - client.top) / unit;
    resized(Size{frame.width, frame.height});
    return 0;
}

LRESULT Window::onPaint(HWND window)
{
    PAINTSTRUCT paint{};
    beginPaint(window, &paint);
    const RECT& area = paint.rcPaint;
    draw(context,
         Rectangle{static_cast<float>(area.left), static_cast<float>(area.top),
                   static_cast<float>(area.right - area.left + 1), static_cast<float>(area.bottom - area.top + 1)});
    // The window keeps its device context between paints, so a transform left by draw would carry
    // over into the next one.
    XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    setWorldTransform(context.deviceContext, &identity);
    endPaint(window, &paint);
    return 0;
}

LRESULT Window::onQueryNewPalette()
{
    if (!palette)
        return 0;
    // FALSE selects it as the foreground palette; answering 1 tells the system that it was
    // realized.
    selectPalette(deviceContext, palette, FALSE);
    realizePalette(deviceContext);
    return 1;
}

LRESULT Window::onPaletteChanged(HWND window, WPARAM wParam)
{
    // Realizing a palette sends this message again, so reacting to the window's own change would
    // loop. For another window's change the palette is selected as a background one (TRUE), which
    // leaves that window's colours first.
    if (reinterpret_cast<HWND>(wParam) == window || !palette)
        return 0;
    selectPalette(deviceContext, palette, TRUE);
    realizePalette(deviceContext);
    return 1;
}

} // namespace tessera::gui
