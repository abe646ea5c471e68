#pragma once

#include <platform/Thread.h>
#include <platform/Window.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The window records of the back ends that are not Win32: everything a window is apart from the display
// server's own part of it, which each back end keeps behind `surface`.
namespace tessera::platform::windowing {

class Connection;
struct WindowState;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int extraBytes = 0;
    HCURSOR cursor = nullptr;
};

// An icon or a cursor: a stock cursor shape (an IDC_ id), pixels (0xAARRGGBB, straight alpha, top row
// first), or for `hidden` no cursor at all. Never changed once made; `serial` is never reused, so back
// ends can keep their server's copy by it.
struct IconImage {
    std::uint64_t serial = 0;
    int stock = 0;
    bool hidden = false;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels;
};
using IconPointer = std::shared_ptr<const IconImage>;

// The image behind an icon or cursor handle (stock cursors included); null for a stale or foreign handle.
IconPointer findIcon(const void* handle);
// The image setCursor(null) shows.
const IconPointer& hiddenCursor();
// A WM_SETCURSOR for the pointer's window (its wParam) is being handled on the calling thread: setCursor
// shows its cursor there.
void noteCursorMessage(WPARAM pointerWindow);
// WM_SETICON and WM_GETICON as defWindowProc answers them.
LRESULT iconMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool samePosition(const Geometry& other) const { return x == other.x && y == other.y; }
    bool sameSize(const Geometry& other) const { return width == other.width && height == other.height; }
};

// The back end's part of a window (the X window and its visual, an off-screen buffer, ...).
struct Surface {
    virtual ~Surface() = default;
};

// Called as a window goes, before its surface does: the GL context code lets go of a context that draws
// to it, so that no window code names a context API.
using ContextHook = void (*)(const WindowState& window);

// One window. The owner thread reads and writes everything; other threads go through the registry and
// touch only the fields under `lock` (geometry, the invalid area, the title).
struct WindowState {
    std::uintptr_t id = 0;
    ThreadId owner = 0;
    std::weak_ptr<Connection> connection;
    const WindowClass* windowClass = nullptr;
    std::weak_ptr<WindowState> parent;
    std::vector<std::shared_ptr<WindowState>> children;
    std::unique_ptr<Surface> surface;
    ContextHook contextHook = nullptr;

    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extraBytes;

    bool visible = false;
    bool destroying = false;
    std::atomic<bool> destroyed{false};
    // The display server's window is gone while the handle lives: another client destroyed it. Nothing is
    // drawn on it or asked of it any more.
    std::atomic<bool> lost{false};
    bool trackingLeave = false;
    bool active = false;
    bool paintPosted = false;
    int pixelFormat = 0;

    int mapMode = 1;
    int graphicsMode = 1;
    HPALETTE palette = nullptr;
    // The serial of the cursor shown over the window, 0 before the first.
    std::uint64_t shownCursor = 0;
    // The POINTER_ mode set for the window, and whether the display holds the pointer so now (not while
    // the top-level window has lost the focus).
    UINT pointerMode = POINTER_FREE;
    bool pointerHeld = false;
    // What a locked pointer's motion had below whole units, carried to its next motion.
    double motionLeftX = 0.0;
    double motionLeftY = 0.0;
    // A top-level window's focus went to another window (and has not come back).
    bool focusLeft = false;

    // The dots per inch of a top-level window's monitor as last told (0 before the first look), and the
    // rectangle the last WM_DPICHANGED suggested.
    UINT dpi = 0;
    RECT dpiSuggestion{};

    // The last position and size reported with WM_MOVE and WM_SIZE.
    Geometry reported;
    bool reportedOnce = false;

    mutable std::mutex lock;
    Geometry geometry;
    bool dirty = false;
    bool erase = false;
    RECT dirtyRect{};
    std::uint64_t dirtyGeneration = 0;
    std::string title;
    IconPointer bigIcon;
    IconPointer smallIcon;

    HWND handle() const { return reinterpret_cast<HWND>(id); }
    HDC deviceContext() const { return reinterpret_cast<HDC>(id); }
    bool isTopLevel() const { return !(style & WS_CHILD); }
    bool redrawsOnSize() const { return windowClass->style & (CS_HREDRAW | CS_VREDRAW); }
    Geometry currentGeometry() const
    {
        std::lock_guard guard(lock);
        return geometry;
    }
    std::string currentTitle() const
    {
        std::lock_guard guard(lock);
        return title;
    }
};

using WindowPointer = std::shared_ptr<WindowState>;

// Every live window by handle. Handles count up and are never reused, so a stale one only misses.
class WindowRegistry {
public:
    static WindowRegistry& instance();

    WindowPointer add(std::shared_ptr<WindowState> window);
    void remove(std::uintptr_t id);
    WindowPointer find(std::uintptr_t id) const;

private:
    mutable std::mutex mutex;
    std::uintptr_t nextId = 0x100;
    std::unordered_map<std::uintptr_t, WindowPointer> windows;
};

inline WindowPointer findWindow(HWND window)
{
    return WindowRegistry::instance().find(reinterpret_cast<std::uintptr_t>(window));
}
inline WindowPointer findWindow(HDC deviceContext)
{
    return WindowRegistry::instance().find(reinterpret_cast<std::uintptr_t>(deviceContext));
}

// A window of the calling thread that is not being destroyed.
WindowPointer findOwnWindow(HWND window);

// Calls the window's procedure now, on the owner thread.
LRESULT callProcedure(const WindowPointer& window, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the window and all its ancestors are shown.
bool isEffectivelyVisible(const WindowState& window);

// Screen position of the window's client origin, from the known positions of it and its ancestors.
POINT clientOrigin(const WindowState& window);

// The top-level window of a window (itself when it is one).
WindowPointer topLevelOf(WindowPointer window);
// The top-level window of a handle's window while both live and it has its surface; null otherwise.
WindowPointer liveTopLevelOf(HWND handle);

// Marks a rectangle of the client area invalid (null: all) and answers whether anything was added.
bool addInvalidArea(WindowState& window, const RECT* rectangle, bool erase);

// Sends WM_PAINT when the window has an invalid area. A procedure that leaves the area invalid (and
// invalidates nothing new meanwhile) has it validated, so an unpainted window does not paint forever.
LRESULT sendPaint(const WindowPointer& window);

enum class GeometryReport { called, posted };

// WM_MOVE and WM_SIZE for what changed since the last report, called at once or queued; WM_SIZE first when
// sizeFirst (as at creation), else WM_MOVE first.
void reportGeometry(const WindowPointer& window, GeometryReport how, bool sizeFirst);

// The display server moved or sized the window (another client, the user's desktop): the new geometry is
// kept and reported with posted WM_MOVE and WM_SIZE.
void surfaceConfigured(const WindowPointer& window, const Geometry& geometry);

// The top-level window's monitor may have another scale now: WM_DPICHANGED is posted when it does.
void checkScale(const WindowPointer& window);
// The display's monitors or its scale setting changed: WM_DISPLAYCHANGE goes to every top-level window of
// the connection, and WM_DPICHANGED to those whose scale changed with it. Owner thread.
void displayChanged(Connection& connection);

// Asks the window's procedure for its tracking sizes (WM_GETMINMAXINFO) and hands them to the display.
void updateSizeHints(const WindowPointer& window);

} // namespace tessera::platform::windowing
