#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>

// Pixel formats of the OpenGL-capable window surfaces, numbered from 1 in the display's own order.
namespace tessera::platform {

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_STEREO = 0x00000002;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;

constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_TYPE_COLORINDEX = 1;
constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

// The best format for a request, 0 when there is none. Flags and pixel type must match (double buffering
// only when PFD_DOUBLEBUFFER is asked); the colour bits (red, green and blue, alpha not counted) come as
// close as the display has, preferring more; alpha, depth, stencil, accumulation and auxiliary buffers are
// minimums: a request no format meets finds nothing.
int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request);
// What a format has beyond the descriptor's bits.
struct PixelFormatExtras {
    // Samples per pixel of a multisampled framebuffer; 0 for none.
    int samples = 0;
    // Whether the framebuffer can encode what it is given as sRGB.
    BOOL sRGB = FALSE;
};

// As choosePixelFormat, also asking for at least `extras.samples` samples (the nearest count the display
// has; 0 prefers none) and, with `extras.sRGB`, an sRGB-capable framebuffer.
int choosePixelFormatWith(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request, const PixelFormatExtras& extras);
// The samples and sRGB capability of a format; FALSE for a bad number.
BOOL describePixelFormatExtras(HDC deviceContext, int format, PixelFormatExtras* extras);
// Gives the window of the device context the format, once: a second call succeeds only with the same
// format. The window is recreated with the format's visual (same handle) when its own differs.
BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* request);
// The number of formats; with a descriptor, fills in the format's actual bits (0 for a bad number).
int describePixelFormat(HDC deviceContext, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor);
// The window's format, 0 when none was set.
int getPixelFormat(HDC deviceContext);
// Formats are about to be asked for (a window with a GL view is opening): where the display lists them on
// a connection of its own, the listing starts now on a thread of its own, so that the display's GL driver
// loads while the window is made; elsewhere nothing happens. Any thread, any number of times.
void prefetchPixelFormats();

} // namespace tessera::platform
