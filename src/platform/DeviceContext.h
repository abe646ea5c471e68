#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>

// Device-context state and logical palettes. The displays the X11 and headless back ends drive are
// true-colour: no device reports RC_PALETTE and no pixel format needs a palette, so palettes are kept as
// plain records that windows select and realize without any effect on the display.
namespace tessera::platform {

constexpr int RASTERCAPS = 38;
constexpr int RC_PALETTE = 0x0100;

constexpr int MM_TEXT = 1;
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// A header and room for the largest palette the framework builds.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[256];
};

struct XFORM {
    float eM11;
    float eM12;
    float eM21;
    float eM22;
    float eDx;
    float eDy;
};

int getDeviceCaps(HDC deviceContext, int index);
// Answer the previous value, 0 for a stale device context.
int setMapMode(HDC deviceContext, int mode);
int setGraphicsMode(HDC deviceContext, int mode);
BOOL setWorldTransform(HDC deviceContext, const XFORM* transform);

HPALETTE createPalette(const LOGPALETTE* palette);
// Answers the palette selected before (null for none or a stale device context).
HPALETTE selectPalette(HDC deviceContext, HPALETTE palette, BOOL background);
// The number of entries mapped into the system palette: always 0 on a true-colour display.
UINT realizePalette(HDC deviceContext);
BOOL unrealizeObject(HPALETTE palette);
BOOL deletePalette(HPALETTE palette);
// Copies entries of the system palette; a true-colour display has none, so 0 entries are copied.
UINT getSystemPaletteEntries(HDC deviceContext, UINT start, UINT count, PALETTEENTRY* entries);

} // namespace tessera::platform
