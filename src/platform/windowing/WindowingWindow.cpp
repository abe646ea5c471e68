/*
 * Carries out Win32-style window calls by changing window records and calling the display back end
 * of the connection that owns each window. A handle is resolved to a shared record first; showing,
 * positioning and titling then go through onOwner to the owner's thread, where the work checks
 * again that the window still lives. Geometry and title are written under the window's lock, as
 * other threads may read them. Window procedures are called in the middle of many operations and
 * may destroy the window, so the code looks at its destroyed flag afterwards. Creation registers
 * the record before the first message, and destruction takes it out of the registry last.
 */
#include <platform/Window.h>

#include "WindowingConnection.h"
#include "WindowingState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace tessera::platform::windowing {

namespace {

// Upper bound of the tracking sizes, both as offered to the procedure and as enforced on its
// answer.
constexpr int largestExtent = 32767;

// The mutex covers lookups and insertions only. Callers go on using a found record without it,
// which works because a record is filled in before it enters the map and is not changed
// afterwards.
class ClassRegistry {
public:
    static ClassRegistry& instance()
    {
        static ClassRegistry registry;
        return registry;
    }

    // Class names compare without regard to case.
    static std::string key(const char* name)
    {
        std::string text(name);
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char above 127 may be. "MyWindow" and "MYWINDOW" both become "mywindow".
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }

    // Needs a non-null class name, which registerClassEx checks. A name already taken yields 0 and
    // leaves the first registration as it was.
    ATOM add(const WNDCLASSEXA& windowClass)
    {
        std::lock_guard guard(mutex);
        std::string name = key(windowClass.lpszClassName);
        if (classes.count(name))
            return 0;
        auto record = std::make_unique<WindowClass>();
        record->name = windowClass.lpszClassName;
        record->style = windowClass.style;
        record->procedure = windowClass.lpfnWndProc;
        // A negative count becomes 0, since createWindowEx casts it to an unsigned size for the
        // allocation.
        record->extraBytes = std::max(0, windowClass.cbWndExtra);
        record->cursor = windowClass.hCursor;
        classes.emplace(name, std::move(record));
        // The size is read after the insertion, so the first class gets 0xC001 and the second
        // 0xC002; 0 stays free to mean failure.
        return static_cast<ATOM>(0xC000 + classes.size());
    }

    const WindowClass* find(const char* name) const
    {
        if (!name)
            return nullptr;
        std::lock_guard guard(mutex);
        auto found = classes.find(key(name));
        return found == classes.end() ? nullptr : found->second.get();
    }

private:
    mutable std::mutex mutex;
    // Classes are never unregistered, so their records stay put for the windows that point to them.
    std::map<std::string, std::unique_ptr<WindowClass>> classes;
};

// Runs a call on the window's owner thread: at once when that is the calling thread.
BOOL onOwner(const WindowPointer& window, std::function<BOOL()> call)
{
    // Running at once also matters for calls made from inside a window procedure, which must see
    // the result when the call returns.
    if (window->owner == currentThreadId())
        return call();
    // The window holds its connection weakly; once that has gone there is no thread to run the
    // call on, and the answer is FALSE.
    std::shared_ptr<Connection> connection = window->connection.lock();
    return connection ? connection->runOnOwner(std::move(call)) : FALSE;
}

// The flag is for those who still hold a pointer to the record, the removal for those who come
// later with the handle.
void forgetWindow(const WindowPointer& window)
{
    window->destroyed = true;
    WindowRegistry::instance().remove(window->id);
}

// Takes a window down from the top: its own WM_DESTROY comes before those of its children, but its
// surface goes after theirs. The caller must be on the owner thread and hold its own pointer to
// the window, as the registry and the parent drop theirs here.
void destroyTree(Connection& connection, const WindowPointer& window, bool destroyOnServer)
{
    // Set before the procedure runs, so that destroyWindow called from a WM_DESTROY handler finds
    // no window and does not start a second teardown.
    window->destroying = true;
    callProcedure(window, WM_DESTROY, 0, 0);
    // A copy, because each child erases itself from window->children while the loop runs. It also
    // keeps the children alive until the loop ends.
    std::vector<WindowPointer> children = window->children;
    for (const WindowPointer& child : children) {
        // Such a child is already being torn down further up the stack, for instance when its
        // WM_DESTROY handler destroyed this parent.
        if (child->destroying)
            continue;
        // Only the root of the tree may ask for destruction on the server; children pass false. A
        // child of another thread is just marked and unregistered, and its procedure is not called
        // from this thread.
        if (child->owner == window->owner)
            destroyTree(connection, child, false);
        else
            forgetWindow(child);
    }
    // The hook and the pointer release come first because the surface is still there for them to
    // work with.
    if (window->contextHook)
        window->contextHook(*window);
    letPointerGo(connection, *window);
    connection.display().destroySurface(connection, *window, destroyOnServer);
    if (WindowPointer parent = window->parent.lock()) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    connection.removeWindow(*window);
    forgetWindow(window);
    // Children of other threads have not erased themselves, so the remaining references are
    // dropped here.
    window->children.clear();
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE.
BOOL showNow(const WindowPointer& window, int command)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    // showWindow made the same check, but the window may have been destroyed before the call
    // reached this thread.
    if (window->destroyed || !connection)
        return FALSE;
    bool wasVisible = window->visible;
    // Every command but SW_HIDE shows the window in the same way. The flag and the WS_VISIBLE bit
    // change together, and both speak for this window alone; isEffectivelyVisible adds the
    // parents.
    if (command == SW_HIDE) {
        window->visible = false;
        window->style &= ~WS_VISIBLE;
    } else {
        window->visible = true;
        window->style |= WS_VISIBLE;
    }
    connection->display().mapSurface(*connection, *window, window->visible);
    return wasVisible ? TRUE : FALSE;
}

// Parts that the flags exclude keep their current values. For a window at 10,20 sized 300x200,
// SWP_NOMOVE with a size of 640x-5 gives 10,20 and 640x0.
Geometry requestedGeometry(const WindowState& window, int x, int y, int width, int height, UINT flags)
{
    Geometry geometry = window.currentGeometry();
    if (!(flags & SWP_NOMOVE)) {
        geometry.x = x;
        geometry.y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        geometry.width = std::max(0, width);
        geometry.height = std::max(0, height);
    }
    return geometry;
}

BOOL positionNow(const WindowPointer& window, int x, int y, int width, int height, UINT flags)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (window->destroyed || !connection)
        return FALSE;
    Geometry from = window->currentGeometry();
    Geometry to = requestedGeometry(*window, x, y, width, height, flags);
    // The limits are asked for anew before a top-level window changes size, so the back end has
    // the current ones when the new geometry reaches it.
    if (window->isTopLevel() && !to.sameSize(from)) {
        updateSizeHints(window);
        // updateSizeHints calls the window procedure, which may have destroyed the window.
        if (window->destroyed)
            return FALSE;
    }
    {
        // The lock covers the store alone and is released before the calls below, which read the
        // geometry again and run the window procedure.
        std::lock_guard guard(window->lock);
        window->geometry = to;
    }
    connection->display().configureSurface(*connection, *window, from, to);
    if (!to.sameSize(from) && window->redrawsOnSize())
        addInvalidArea(*window, nullptr, true);
    // This is the owner's thread, so the messages go straight to the procedure and have been
    // handled when the call returns, with the move before the size.
    reportGeometry(window, GeometryReport::called, false);
    checkScale(window);
    return TRUE;
}

// Sends the title as it is when this runs, not as it was when the call was made, so of several
// waiting calls the last text wins.
BOOL setTextNow(const WindowPointer& window)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (window->destroyed || !connection)
        return FALSE;
    connection->display().setTitle(*connection, *window, window->currentTitle());
    return TRUE;
}

} // namespace

// Kept for the whole process: a back end's event thread (the Wayland reader) may still look a window up
// while the static destructors run.
WindowRegistry& WindowRegistry::instance()
{
    static WindowRegistry* registry = new WindowRegistry;
    return *registry;
}

// The id is assigned under the same lock as the insertion, so two threads cannot get the same one.
// The map's reference keeps the window alive until remove.
WindowPointer WindowRegistry::add(std::shared_ptr<WindowState> window)
{
    std::lock_guard guard(mutex);
    window->id = nextId++;
    windows.emplace(window->id, window);
    return window;
}

void WindowRegistry::remove(std::uintptr_t id)
{
    std::lock_guard guard(mutex);
    windows.erase(id);
}

// Returns a shared reference, so the record outlives a removal by another thread. Callers
// therefore still have to look at its destroyed flag.
WindowPointer WindowRegistry::find(std::uintptr_t id) const
{
    std::lock_guard guard(mutex);
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second;
}

// Stricter than findWindow: a window of another thread, or one whose teardown has begun, counts as
// not found.
WindowPointer findOwnWindow(HWND handle)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroying || window->destroyed || window->owner != currentThreadId())
        return nullptr;
    return window;
}

LRESULT callProcedure(const WindowPointer& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read once, since the procedure may replace itself through setWindowLongPtr while it runs.
    // That route can also store null, and then messages answer 0.
    WNDPROC procedure = window->procedure;
    if (!procedure)
        return 0;
    // The reference passed in may belong to a container that the procedure changes; this copy
    // keeps the record alive until the call returns.
    WindowPointer keep = window;
    if (message == WM_SETCURSOR)
        noteCursorMessage(wParam);
    return procedure(window->handle(), message, wParam, lParam);
}

bool isEffectivelyVisible(const WindowState& window)
{
    if (!window.visible)
        return false;
    // One hidden ancestor is enough to hide the window. A parent that no longer exists ends the
    // walk.
    for (WindowPointer parent = window.parent.lock(); parent; parent = parent->parent.lock()) {
        if (!parent->visible)
            return false;
    }
    return true;
}

// Adds up the positions from the window to the outermost parent: a child at 5,5 in a window at
// 100,200 has its origin at 105,205. No frame is added at any level, so window and client areas
// coincide.
POINT clientOrigin(const WindowState& window)
{
    Geometry geometry = window.currentGeometry();
    POINT origin{geometry.x, geometry.y};
    for (WindowPointer parent = window.parent.lock(); parent; parent = parent->parent.lock()) {
        Geometry outer = parent->currentGeometry();
        origin.x += outer.x;
        origin.y += outer.y;
    }
    return origin;
}

// Yields null when a parent is gone before a top-level window is reached.
WindowPointer topLevelOf(WindowPointer window)
{
    while (window && !window->isTopLevel())
        window = window->parent.lock();
    return window;
}

WindowPointer liveTopLevelOf(HWND handle)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return nullptr;
    WindowPointer top = topLevelOf(window);
    return top && !top->destroyed && top->surface ? top : nullptr;
}

// Sends only what differs from the last report: going from 0,0 640x480 to 0,0 800x600 gives
// WM_SIZE alone. The first report sends both messages.
void reportGeometry(const WindowPointer& window, GeometryReport how, bool sizeFirst)
{
    Geometry geometry = window->currentGeometry();
    bool moved = !window->reportedOnce || !geometry.samePosition(window->reported);
    bool sized = !window->reportedOnce || !geometry.sameSize(window->reported);
    // Stored before anything is sent, so that a procedure that moves or sizes the window while
    // handling the message is compared with the new geometry and does not get the same change
    // twice.
    window->reported = geometry;
    window->reportedOnce = true;
    std::shared_ptr<Connection> connection = window->connection.lock();
    auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        if (how == GeometryReport::called)
            callProcedure(window, message, wParam, lParam);
        else if (connection)
            connection->post(*window, message, wParam, lParam);
    };
    auto sendSize = [&] {
        if (sized)
            send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(geometry.width, geometry.height));
    };
    auto sendMove = [&] {
        if (moved)
            send(WM_MOVE, 0, MAKELPARAM(geometry.x, geometry.y));
    };
    if (sizeFirst) {
        sendSize();
        sendMove();
    } else {
        sendMove();
        sendSize();
    }
}

// Accepts the geometry as already in force: unlike positionNow it configures no surface, and the
// move and size messages are queued instead of being run here.
void surfaceConfigured(const WindowPointer& window, const Geometry& geometry)
{
    {
        std::lock_guard guard(window->lock);
        window->geometry = geometry;
    }
    reportGeometry(window, GeometryReport::posted, false);
    checkScale(window);
}

void updateSizeHints(const WindowPointer& window)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return;
    MINMAXINFO info{};
    info.ptMaxSize = connection->display().screenSize(*connection);
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {largestExtent, largestExtent};
    // The structure starts with defaults, so a procedure that ignores the message leaves a range
    // from 1 to largestExtent.
    callProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (window->destroyed)
        return;
    MINMAXINFO limits = info;
    // The minimum is settled first because it is the lower bound for the maximum, and std::clamp
    // needs its lower bound not above the upper one. An answer with minimum 800 and maximum 500
    // ends as 800 and 800.
    limits.ptMinTrackSize.x = std::clamp(static_cast<int>(info.ptMinTrackSize.x), 1, largestExtent);
    limits.ptMinTrackSize.y = std::clamp(static_cast<int>(info.ptMinTrackSize.y), 1, largestExtent);
    limits.ptMaxTrackSize.x =
        std::clamp(static_cast<int>(info.ptMaxTrackSize.x), static_cast<int>(limits.ptMinTrackSize.x), largestExtent);
    limits.ptMaxTrackSize.y =
        std::clamp(static_cast<int>(info.ptMaxTrackSize.y), static_cast<int>(limits.ptMinTrackSize.y), largestExtent);
    connection->display().setSizeLimits(*connection, *window, limits);
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

ATOM registerClassEx(const WNDCLASSEXA* windowClass)
{
    // ClassRegistry builds a string from the name, so it must not be null; the check on the
    // procedure means that every window starts with one.
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
        return 0;
    return ClassRegistry::instance().add(*windowClass);
}

// Nothing is created when the class is unknown, a child's parent is missing or the thread has no
// connection. From the first message on, the procedure can act on the window, so the steps after
// WM_CREATE depend on it still being there.
HWND createWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE instance, void* parameter)
{
    const WindowClass* windowClass = ClassRegistry::instance().find(className);
    if (!windowClass)
        return nullptr;
    WindowPointer parentWindow;
    // Only a child is linked to the parent. For other styles the handle is just passed on in the
    // creation data.
    if (style & WS_CHILD) {
        parentWindow = findWindow(parent);
        if (!parentWindow || parentWindow->destroyed)
            return nullptr;
    }
    std::shared_ptr<Connection> connection = Connection::forCurrentThread();
    if (!connection)
        return nullptr;

    auto window = std::make_shared<WindowState>();
    window->owner = connection->owner();
    window->connection = connection;
    window->windowClass = windowClass;
    window->parent = parentWindow;
    // Held back until the end, where showWindow sets the bit together with the visible flag.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->procedure = windowClass->procedure;
    window->extraBytes.assign(static_cast<std::size_t>(windowClass->extraBytes), 0);
    window->title = windowName ? windowName : "";
    // CW_USEDEFAULT becomes 0 in each field, and negative sizes become 0.
    window->geometry =
        Geometry{x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                 width == CW_USEDEFAULT ? 0 : std::max(0, width), height == CW_USEDEFAULT ? 0 : std::max(0, height)};
    // Must come before the first message, so that the procedure can use the handle it is given.
    WindowRegistry::instance().add(window);
    HWND handle = window->handle();

    // This first question starts from zeros and its answer is not used; updateSizeHints asks again
    // after WM_CREATE.
    if (window->isTopLevel()) {
        MINMAXINFO info{};
        callProcedure(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    }
    // On failure only the registry entry has to be undone, as neither the connection nor the
    // parent knows the window yet.
    if (!connection->display().createSurface(*connection, *window)) {
        WindowRegistry::instance().remove(window->id);
        Connection::releaseCurrentIfIdle();
        return nullptr;
    }
    connection->addWindow(window);
    if (parentWindow)
        parentWindow->children.push_back(window);

    // The fields are filled by position, with height before width and y before x. The style is the
    // caller's, WS_VISIBLE included.
    CREATESTRUCTA creation{parameter,
                           instance,
                           menu,
                           parent,
                           window->geometry.height,
                           window->geometry.width,
                           window->geometry.y,
                           window->geometry.x,
                           style,
                           windowName,
                           className,
                           exStyle};
    // An answer of -1 refuses the creation. The window is then destroyed in the ordinary way, so
    // the procedure also gets WM_DESTROY.
    if (callProcedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        destroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed the window itself and still returned something other than
    // -1.
    if (window->destroyed)
        return nullptr;
    if (window->isTopLevel())
        updateSizeHints(window);
    // Nothing was reported before unless the procedure already positioned the window, so both
    // messages normally go out, here with the size first.
    reportGeometry(window, GeometryReport::called, true);
    checkScale(window);
    addInvalidArea(*window, nullptr, true);
    // Tests the caller's style, because the record's copy had the bit removed.
    if (style & WS_VISIBLE)
        showWindow(handle, SW_SHOW);
    // Other connections (other threads, other clients) see the finished window once this returns.
    connection->display().flush(*connection, true);
    return window->destroyed ? nullptr : handle;
}

// Works only on the owner's thread. A second call for the same window, even from within its
// WM_DESTROY, returns FALSE.
BOOL destroyWindow(HWND handle)
{
    WindowPointer window = findOwnWindow(handle);
    if (!window)
        return FALSE;
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return FALSE;
    destroyTree(*connection, window, true);
    connection->display().flush(*connection, false);
    Connection::releaseCurrentIfIdle();
    return TRUE;
}

// A window stays valid while its teardown runs, so this is still TRUE inside WM_DESTROY.
BOOL isWindow(HWND handle)
{
    WindowPointer window = findWindow(handle);
    return window && !window->destroyed ? TRUE : FALSE;
}

BOOL showWindow(HWND handle, int command)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return FALSE;
    // The lambda holds the window by shared pointer, so the record lasts until the owner has run
    // the call.
    return onOwner(window, [window, command] { return showNow(window, command); });
}

BOOL updateWindow(HWND handle)
{
    WindowPointer window = findOwnWindow(handle);
    if (!window)
        return FALSE;
    // Paints before returning. A hidden window, or one with a hidden parent, is skipped, yet the
    // call still counts as successful.
    if (!window->lost && isEffectivelyVisible(*window))
        sendPaint(window);
    return TRUE;
}

BOOL setWindowPos(HWND handle, HWND, int x, int y, int width, int height, UINT flags)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return FALSE;
    return onOwner(window, [=] { return positionNow(window, x, y, width, height, flags); });
}

BOOL getClientRect(HWND handle, RECT* rectangle)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed || !rectangle)
        return FALSE;
    Geometry geometry = window->currentGeometry();
    *rectangle = RECT{0, 0, geometry.width, geometry.height};
    return TRUE;
}

BOOL getWindowRect(HWND handle, RECT* rectangle)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed || !rectangle)
        return FALSE;
    POINT origin = clientOrigin(*window);
    Geometry geometry = window->currentGeometry();
    *rectangle = RECT{origin.x, origin.y, origin.x + geometry.width, origin.y + geometry.height};
    return TRUE;
}

BOOL clientToScreen(HWND handle, POINT* point)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed || !point)
        return FALSE;
    POINT origin = clientOrigin(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL adjustWindowRectEx(RECT* rectangle, DWORD, BOOL, DWORD)
{
    // Windows have no frame in this coordinate model, so the client rectangle already is the
    // window rectangle.
    return rectangle ? TRUE : FALSE;
}

BOOL setWindowText(HWND handle, const char* text)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return FALSE;
    {
        // Stored on the calling thread, so getWindowText sees the text at once. Only top-level
        // windows go on to the back end, which shows the title.
        std::lock_guard guard(window->lock);
        window->title = text ? text : "";
    }
    if (!window->isTopLevel())
        return TRUE;
    return onOwner(window, [window] { return setTextNow(window); });
}

int getWindowText(HWND handle, char* text, int capacity)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed || !text || capacity <= 0)
        return 0;
    std::lock_guard guard(window->lock);
    // The capacity counts the terminating zero: "Settings" with a capacity of 5 gives "Sett" and
    // returns 4. Capacities below 1 were turned away above, so the subtraction cannot go negative.
    std::size_t length = std::min(window->title.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, window->title.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

namespace {

// The window's extra bytes at index, room for one LONG_PTR; null when the class gave it no such room.
unsigned char* extraSlot(WindowState& window, int index)
{
    // The negative test must come before the cast to unsigned. With 12 extra bytes and an 8-byte
    // LONG_PTR, index 4 just fits and index 5 does not.
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window.extraBytes.size())
        return nullptr;
    return window.extraBytes.data() + index;
}

} // namespace

// Returns the value that was there before. A result of 0 may thus mean a stored 0, a dead window
// or an index without room.
LONG_PTR setWindowLongPtr(HWND handle, int index, LONG_PTR value)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return 0;
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        // Takes effect with the next message; a call already running finishes in the old
        // procedure.
        window->procedure = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        return previous;
    default:
        if (unsigned char* slot = extraSlot(*window, index)) {
            // Copied bytewise because the index need not be aligned for a LONG_PTR.
            std::memcpy(&previous, slot, sizeof previous);
            std::memcpy(slot, &value, sizeof value);
        }
        return previous;
    }
}

LONG_PTR getWindowLongPtr(HWND handle, int index)
{
    WindowPointer window = findWindow(handle);
    if (!window || window->destroyed)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_USERDATA:
        return window->userData;
    default: {
        LONG_PTR value = 0;
        if (const unsigned char* slot = extraSlot(*window, index))
            std::memcpy(&value, slot, sizeof value);
        return value;
    }
    }
}

LRESULT callWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the given procedure directly, whatever the window's current one is, so a replacement
    // can pass messages on to the procedure it replaced.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR: {
        // The parent may set the cursor for its children; else the class's cursor shows.
        WindowPointer own = findOwnWindow(window);
        if (!own)
            return FALSE;
        // A parent that also ends up here asks its own parent first, so the question climbs to the
        // outermost window before any class cursor is set.
        if (WindowPointer parent = own->parent.lock())
            if (sendMessage(parent->handle(), message, wParam, lParam))
                return TRUE;
        // FALSE is returned even after the cursor was set, so each child on the way back down may
        // set its own, and the innermost class cursor wins.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT && own->windowClass->cursor)
            setCursor(own->windowClass->cursor);
        return FALSE;
    }
    case WM_SETICON:
    case WM_GETICON:
        return iconMessage(window, message, wParam, lParam);
    case WM_CLOSE:
        // A procedure that wants to keep its window open must handle WM_CLOSE without passing it
        // on.
        destroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        beginPaint(window, &paint);
        endPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

LRESULT sendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The procedure runs directly, without the queue. A window of another thread is not found and
    // gives 0.
    WindowPointer window = findOwnWindow(handle);
    return window ? callProcedure(window, message, wParam, lParam) : 0;
}

BOOL trackMouseEvent(TRACKMOUSEEVENT* request)
{
    constexpr DWORD cancel = 0x80000000;
    if (!request || request->cbSize < sizeof(TRACKMOUSEEVENT))
        return FALSE;
    WindowPointer window = findOwnWindow(request->hwndTrack);
    std::shared_ptr<Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection)
        return FALSE;
    if (!(request->dwFlags & TME_LEAVE))
        return TRUE;
    if (request->dwFlags & cancel) {
        window->trackingLeave = false;
        return TRUE;
    }
    window->trackingLeave = true;
    // With the pointer already outside, there is no leaving left to wait for, so the request is
    // ended and WM_MOUSELEAVE queued right away.
    if (!connection->display().isPointerInside(*connection, *window)) {
        window->trackingLeave = false;
        connection->post(*window, WM_MOUSELEAVE, 0, 0);
    }
    return TRUE;
}

} // namespace tessera::platform
