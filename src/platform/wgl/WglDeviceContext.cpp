/*
 * Passes device-context and palette calls straight to GDI, casting the portable handles and
 * records to the system's types on the way in and handles back on the way out. No state is kept
 * here, and results come back as GDI gives them, except in realizePalette.
 */
#include "WglWindowState.h"

namespace tessera::platform {

using wgl::native;

namespace {

::HPALETTE nativePalette(HPALETTE palette)
{
    return win32::handle_cast<::HPALETTE>(palette);
}

} // namespace

int getDeviceCaps(HDC deviceContext, int index)
{
    return ::GetDeviceCaps(native(deviceContext), index);
}

int setMapMode(HDC deviceContext, int mode)
{
    return ::SetMapMode(native(deviceContext), mode);
}

int setGraphicsMode(HDC deviceContext, int mode)
{
    return ::SetGraphicsMode(native(deviceContext), mode);
}

BOOL setWorldTransform(HDC deviceContext, const XFORM* transform)
{
    return ::SetWorldTransform(native(deviceContext), reinterpret_cast<const ::XFORM*>(transform));
}

HPALETTE createPalette(const LOGPALETTE* palette)
{
    // The portable record has room for 255 more entries than the system's one-entry declaration;
    // the cast holds because CreatePalette goes by the entry count inside the record, not by its
    // size.
    return win32::handle_cast<HPALETTE>(::CreatePalette(reinterpret_cast<const ::LOGPALETTE*>(palette)));
}

HPALETTE selectPalette(HDC deviceContext, HPALETTE palette, BOOL background)
{
    return win32::handle_cast<HPALETTE>(::SelectPalette(native(deviceContext), nativePalette(palette), background));
}

UINT realizePalette(HDC deviceContext)
{
    UINT mapped = ::RealizePalette(native(deviceContext));
    // GDI_ERROR has all 32 bits set and would read as a huge count of mapped entries, so a failure
    // is reported as 0, the same as no entry remapped.
    return mapped == GDI_ERROR ? 0 : mapped;
}

BOOL unrealizeObject(HPALETTE palette)
{
    return ::UnrealizeObject(nativePalette(palette));
}

BOOL deletePalette(HPALETTE palette)
{
    return ::DeleteObject(nativePalette(palette));
}

UINT getSystemPaletteEntries(HDC deviceContext, UINT start, UINT count, PALETTEENTRY* entries)
{
    return ::GetSystemPaletteEntries(native(deviceContext), start, count, reinterpret_cast<::PALETTEENTRY*>(entries));
}

} // namespace tessera::platform
