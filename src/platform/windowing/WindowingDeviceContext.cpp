/*
 * Answers GDI device-context and palette calls from state kept in memory. The mode and palette
 * setters find the window behind the device context, refuse a missing or destroyed one, store the
 * new value in its state and hand back the old one. Palettes live in one registry shared by all
 * threads, and a palette must be created there before it can be selected. Realizing a palette and
 * reading the system palette both report zero entries.
 */
#include <platform/DeviceContext.h>

#include "WindowingState.h"

#include <mutex>
#include <unordered_set>

namespace tessera::platform {

namespace {

struct PaletteRecord {
    LOGPALETTE entries{};
};

// Live palettes, so that a stale palette handle is refused instead of used.
class PaletteRegistry {
public:
    static PaletteRegistry& instance()
    {
        static PaletteRegistry registry;
        return registry;
    }

    // The handle is the record's own address; the registry owns the record until remove deletes
    // it.
    HPALETTE add(const LOGPALETTE& palette)
    {
        auto* record = new PaletteRecord{palette};
        std::lock_guard guard(mutex);
        palettes.insert(record);
        return reinterpret_cast<HPALETTE>(record);
    }

    // Compares the address without reading through it, so a handle whose record is already deleted
    // can still be looked up.
    bool contains(HPALETTE palette) const
    {
        std::lock_guard guard(mutex);
        return palettes.count(reinterpret_cast<PaletteRecord*>(palette)) != 0;
    }

    bool remove(HPALETTE palette)
    {
        auto* record = reinterpret_cast<PaletteRecord*>(palette);
        {
            // Whoever erases the entry deletes the record: of two threads removing one handle, the
            // second finds nothing and returns false before the delete.
            std::lock_guard guard(mutex);
            if (!palettes.erase(record))
                return false;
        }
        delete record;
        return true;
    }

private:
    mutable std::mutex mutex;
    std::unordered_set<PaletteRecord*> palettes;
};

} // namespace

int getDeviceCaps(HDC deviceContext, int index)
{
    // True-colour displays only: RASTERCAPS never reports RC_PALETTE.
    return 0;
}

int setMapMode(HDC deviceContext, int mode)
{
    windowing::WindowPointer window = windowing::findWindow(deviceContext);
    if (!window || window->destroyed)
        return 0;
    int previous = window->mapMode;
    window->mapMode = mode;
    return previous;
}

// setWorldTransform succeeds only while the mode stored here is GM_ADVANCED.
int setGraphicsMode(HDC deviceContext, int mode)
{
    windowing::WindowPointer window = windowing::findWindow(deviceContext);
    if (!window || window->destroyed)
        return 0;
    int previous = window->graphicsMode;
    window->graphicsMode = mode;
    return previous;
}

BOOL setWorldTransform(HDC deviceContext, const XFORM* transform)
{
    windowing::WindowPointer window = windowing::findWindow(deviceContext);
    // Nothing draws through device-context transforms here; the call only checks its arguments.
    return window && !window->destroyed && transform && window->graphicsMode == GM_ADVANCED ? TRUE : FALSE;
}

HPALETTE createPalette(const LOGPALETTE* palette)
{
    // 1 to 256 entries pass; 0 or 257 gives a null handle and registers nothing.
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256)
        return nullptr;
    return PaletteRegistry::instance().add(*palette);
}

HPALETTE selectPalette(HDC deviceContext, HPALETTE palette, BOOL)
{
    windowing::WindowPointer window = windowing::findWindow(deviceContext);
    if (!window || window->destroyed || !PaletteRegistry::instance().contains(palette))
        return nullptr;
    HPALETTE previous = window->palette;
    window->palette = palette;
    return previous;
}

UINT realizePalette(HDC)
{
    return 0;
}

BOOL unrealizeObject(HPALETTE palette)
{
    // realizePalette maps no entries, so there is nothing to undo: the answer only tells whether
    // the handle is live.
    return PaletteRegistry::instance().contains(palette) ? TRUE : FALSE;
}

BOOL deletePalette(HPALETTE palette)
{
    return PaletteRegistry::instance().remove(palette) ? TRUE : FALSE;
}

UINT getSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*)
{
    return 0;
}

} // namespace tessera::platform
