/*
 * Turns icon and cursor handles into shared, immutable images and passes them to the window's
 * display. One registry, guarded by a mutex, serves all threads, while the current cursor, the
 * pointer's window and the capture are kept per thread. Window icons are stored in the window's
 * state under its lock and then sent to the display; a cursor goes to the window last noted as
 * holding the pointer, so noteCursorMessage has to run before setCursor can show anything.
 */
#include "WindowingConnection.h"

#include <array>
#include <mutex>
#include <unordered_map>

// Icons and cursors of the back ends that are not Win32: the images behind the handles, the window's icons
// (WM_SETICON, WM_GETICON) and the cursor shown over the window the pointer is in.
namespace tessera::platform::windowing {

namespace {

// Handles are their images' serials: a stock cursor's is its IDC_ id, a stock icon's lies above those, and
// made ones count up from above both, never reused.
constexpr std::uint64_t stockIconBase = 0x10000;
// IconRegistry::remove takes every handle below this for a stock image, so stock serials must stay
// under it.
constexpr std::uint64_t firstMadeSerial = 0x100000;
constexpr int largestExtent = 256;

constexpr std::array stockCursors{IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_SIZENWSE, IDC_SIZENESW,
                                  IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,    IDC_HAND};

class IconRegistry {
public:
    // Allocated once and never deleted, so handles can still be looked up while static objects are
    // destroyed at exit.
    static IconRegistry& instance()
    {
        static IconRegistry* registry = new IconRegistry;
        return *registry;
    }

    // The caller gets a share of the image, which stays valid even if another thread removes the
    // handle right after.
    IconPointer find(std::uintptr_t handle)
    {
        std::lock_guard guard(mutex);
        auto found = images.find(handle);
        return found == images.end() ? nullptr : found->second;
    }

    std::uintptr_t add(IconImage image)
    {
        std::lock_guard guard(mutex);
        // The serial doubles as the handle: the first made image gets 0x100000, the next 0x100001.
        // Code that holds only the image, such as iconMessage, can therefore give its handle back.
        image.serial = nextSerial++;
        std::uintptr_t handle = static_cast<std::uintptr_t>(image.serial);
        images.emplace(handle, std::make_shared<const IconImage>(std::move(image)));
        return handle;
    }

    bool remove(std::uintptr_t handle)
    {
        std::lock_guard guard(mutex);
        // Stock images stay.
        if (handle < firstMadeSerial)
            return false;
        return images.erase(handle) == 1;
    }

private:
    // Stock images carry an id and no pixels; getIconPixels refuses them for that reason, and
    // updateIcons passes null in their place.
    IconRegistry()
    {
        for (int id : stockCursors) {
            IconImage image;
            image.serial = static_cast<std::uint64_t>(id);
            image.stock = id;
            images.emplace(static_cast<std::uintptr_t>(id), std::make_shared<const IconImage>(std::move(image)));
        }
        IconImage application;
        // Win32 gives IDI_APPLICATION and IDC_ARROW the same number; the base keeps the icon from
        // colliding with the cursor in the one map.
        application.serial = stockIconBase + IDI_APPLICATION;
        application.stock = IDI_APPLICATION;
        images.emplace(static_cast<std::uintptr_t>(application.serial),
                       std::make_shared<const IconImage>(std::move(application)));
    }

    std::mutex mutex;
    std::uint64_t nextSerial = firstMadeSerial;
    std::unordered_map<std::uintptr_t, IconPointer> images;
};

// Returns 0 for a bad size or hot spot. The hot spot must lie inside the image: at a width of 32,
// hotX may be 0 to 31. The caller's array must hold width times height pixels, which are copied.
std::uintptr_t madeFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY)
{
    if (!pixels || width <= 0 || height <= 0 || width > largestExtent || height > largestExtent)
        return 0;
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return 0;
    IconImage image;
    image.width = width;
    image.height = height;
    image.hotX = hotX;
    image.hotY = hotY;
    image.pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
    return IconRegistry::instance().add(std::move(image));
}

// The calling thread's cursor, the window the pointer was last reported in and the window with the capture.
struct ThreadCursor {
    HCURSOR cursor = nullptr;
    std::uintptr_t pointerWindow = 0;
    std::uintptr_t capture = 0;
};

ThreadCursor& threadCursor()
{
    static thread_local ThreadCursor state;
    return state;
}

// The image must not be null. The serial last shown is remembered per window, so setting the same
// cursor again on each pointer move costs no call to the display.
void showOn(const WindowPointer& window, const IconPointer& image)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection || !window->surface || window->lost || window->shownCursor == image->serial)
        return;
    window->shownCursor = image->serial;
    connection->display().showCursor(*connection, *window, *image);
}

// Only a top-level window with a live surface has its icons sent; for others the icons just stay
// stored in the window's state.
void updateIcons(const WindowPointer& window)
{
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection || !window->surface || window->lost || !window->isTopLevel())
        return;
    IconPointer big;
    IconPointer small;
    {
        // The shares are copied under the lock and the display is called after it is released.
        // They also keep the images alive while setIcons uses the raw pointers.
        std::lock_guard guard(window->lock);
        big = window->bigIcon;
        small = window->smallIcon;
    }
    auto pixelsOf = [](const IconPointer& icon) { return icon && !icon->pixels.empty() ? icon.get() : nullptr; };
    connection->display().setIcons(*connection, *window, pixelsOf(big), pixelsOf(small));
}

} // namespace

IconPointer findIcon(const void* handle)
{
    return handle ? IconRegistry::instance().find(reinterpret_cast<std::uintptr_t>(handle)) : nullptr;
}

// Built on first use and never freed, so the returned reference stays valid for the whole run.
const IconPointer& hiddenCursor()
{
    static const IconPointer* hidden = [] {
        IconImage image;
        // Below every other serial: no handle names it.
        image.serial = 1;
        image.hidden = true;
        return new IconPointer(std::make_shared<const IconImage>(std::move(image)));
    }();
    return *hidden;
}

// Remembers, for the calling thread, the window on which setCursor will show its cursor.
void noteCursorMessage(WPARAM pointerWindow)
{
    threadCursor().pointerWindow = static_cast<std::uintptr_t>(pointerWindow);
}

// Returns the icon held before the call, as a handle, or 0 for none. Messages other than
// WM_SETICON only read the slot. An lParam of 0 or an unknown handle empties it, since findIcon
// then returns null.
LRESULT iconMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowPointer window = findOwnWindow(handle);
    if (!window || (wParam != ICON_BIG && wParam != ICON_SMALL))
        return 0;
    IconPointer previous;
    {
        std::lock_guard guard(window->lock);
        IconPointer& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
        previous = slot;
        if (message == WM_SETICON)
            slot = findIcon(reinterpret_cast<const void*>(lParam));
    }
    // Runs after the block above has released the window's lock, because updateIcons takes that
    // lock itself.
    if (message == WM_SETICON)
        updateIcons(window);
    return previous ? static_cast<LRESULT>(previous->serial) : 0;
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

HICON loadIcon(HINSTANCE, int id)
{
    std::uintptr_t handle = static_cast<std::uintptr_t>(stockIconBase) + static_cast<std::uintptr_t>(id);
    return IconRegistry::instance().find(handle) ? reinterpret_cast<HICON>(handle) : nullptr;
}

HCURSOR loadCursor(HINSTANCE, int id)
{
    // Zero and negative ids become handle 0, under which no image is registered, so they give
    // null.
    std::uintptr_t handle = id > 0 ? static_cast<std::uintptr_t>(id) : 0;
    return IconRegistry::instance().find(handle) ? reinterpret_cast<HCURSOR>(handle) : nullptr;
}

HICON createIconFromPixels(int width, int height, const std::uint32_t* pixels)
{
    return reinterpret_cast<HICON>(madeFromPixels(width, height, pixels, 0, 0));
}

HCURSOR createCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY)
{
    return reinterpret_cast<HCURSOR>(madeFromPixels(width, height, pixels, hotX, hotY));
}

// Stock icons are refused. A window that has the icon set holds its own share and keeps it until
// the slot is replaced.
BOOL destroyIcon(HICON icon)
{
    return IconRegistry::instance().remove(reinterpret_cast<std::uintptr_t>(icon)) ? TRUE : FALSE;
}

BOOL destroyCursor(HCURSOR cursor)
{
    return IconRegistry::instance().remove(reinterpret_cast<std::uintptr_t>(cursor)) ? TRUE : FALSE;
}

// Each output may be null, so a caller can ask for the size first and then pass a buffer of width
// times height pixels.
BOOL getIconPixels(HICON icon, int* width, int* height, std::uint32_t* pixels)
{
    IconPointer image = findIcon(icon);
    if (!image || image->pixels.empty())
        return FALSE;
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    if (pixels)
        std::copy(image->pixels.begin(), image->pixels.end(), pixels);
    return TRUE;
}

HWND setCapture(HWND handle)
{
    ThreadCursor& state = threadCursor();
    // Read before the capture is replaced. If the new window cannot take the capture, this is
    // still returned and the old capture stays in place.
    HWND previous = getCapture();
    WindowPointer window = findOwnWindow(handle);
    std::shared_ptr<Connection> connection = window ? window->connection.lock() : nullptr;
    if (!connection || !window->surface || window->lost)
        return previous;
    state.capture = window->id;
    connection->display().capturePointer(*connection, window.get());
    return previous;
}

BOOL releaseCapture()
{
    ThreadCursor& state = threadCursor();
    WindowPointer window = findOwnWindow(reinterpret_cast<HWND>(state.capture));
    state.capture = 0;
    // When the captured window is no longer found, the thread's current connection is used, so
    // that the display is still told to let the pointer go.
    std::shared_ptr<Connection> connection = window ? window->connection.lock() : Connection::current();
    if (connection)
        connection->display().capturePointer(*connection, nullptr);
    return TRUE;
}

HWND getCapture()
{
    WindowPointer window = findOwnWindow(reinterpret_cast<HWND>(threadCursor().capture));
    return window ? window->handle() : nullptr;
}

HCURSOR setCursor(HCURSOR cursor)
{
    ThreadCursor& state = threadCursor();
    HCURSOR previous = state.cursor;
    state.cursor = cursor;
    // A null cursor means hide the pointer, while an unknown handle yields no image and leaves the
    // display as it is. In both cases the thread's cursor has already been replaced.
    IconPointer image = cursor ? findIcon(cursor) : hiddenCursor();
    if (!image)
        return previous;
    if (WindowPointer window = findOwnWindow(reinterpret_cast<HWND>(state.pointerWindow)))
        showOn(window, image);
    return previous;
}

} // namespace tessera::platform
