#include "WglExtensions.h"
#include "WglWindowState.h"

#include <cstdlib>

namespace tessera::platform {

using wgl::native;

namespace {

constexpr DWORD MATCHED_FLAGS =
    PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO;

int colourBits(const PIXELFORMATDESCRIPTOR& format)
{
    return format.cRedBits + format.cGreenBits + format.cBlueBits;
}

bool meets(const PIXELFORMATDESCRIPTOR& format, const PIXELFORMATDESCRIPTOR& request)
{
    DWORD wanted = request.dwFlags & MATCHED_FLAGS;
    return (format.dwFlags & wanted) == wanted && format.iPixelType == request.iPixelType &&
           ((format.dwFlags & PFD_DOUBLEBUFFER) != 0) == ((request.dwFlags & PFD_DOUBLEBUFFER) != 0) &&
           format.cAlphaBits >= request.cAlphaBits && format.cDepthBits >= request.cDepthBits &&
           format.cStencilBits >= request.cStencilBits && format.cAccumBits >= request.cAccumBits &&
           format.cAuxBuffers >= request.cAuxBuffers;
}

// Smaller is better: the distance of the colour bits (more rather than fewer), then the bits beyond the
// minimums, which cost memory and bandwidth for nothing.
long long cost(const PIXELFORMATDESCRIPTOR& format, const PIXELFORMATDESCRIPTOR& request)
{
    int wantedColour = request.cColorBits > 0 ? request.cColorBits : 24;
    int difference = colourBits(format) - wantedColour;
    long long colour = difference >= 0 ? 2LL * difference : -2LL * difference + 1;
    long long extra = (format.cAlphaBits - request.cAlphaBits) + (format.cDepthBits - request.cDepthBits) +
                      (format.cStencilBits - request.cStencilBits) + (format.cAccumBits - request.cAccumBits) +
                      (format.cAuxBuffers - request.cAuxBuffers);
    return colour * 100000 + extra;
}

} // namespace

// NOTE: the system's own ChoosePixelFormat is not used: Wine's answers a format without alpha when 8 alpha
// bits are asked for. The formats are searched here with the rules the portable header gives.
int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request)
{
    if (!request)
        return 0;
    ::PIXELFORMATDESCRIPTOR nativeFormat;
    int count = ::DescribePixelFormat(native(deviceContext), 1, sizeof nativeFormat, &nativeFormat);
    int best = 0;
    long long bestCost = 0;
    for (int index = 1; index <= count; ++index) {
        PIXELFORMATDESCRIPTOR format;
        if (!::DescribePixelFormat(native(deviceContext), index, sizeof nativeFormat,
                                   reinterpret_cast<::PIXELFORMATDESCRIPTOR*>(&format)))
            continue;
        if (!meets(format, *request))
            continue;
        long long formatCost = cost(format, *request);
        if (best == 0 || formatCost < bestCost) {
            best = index;
            bestCost = formatCost;
        }
    }
    return best;
}

namespace {

// What WGL says of a format beyond the descriptor; nothing where it cannot tell.
PixelFormatExtras extrasOf(::HDC deviceContext, int format)
{
    PixelFormatExtras extras;
    const wgl::Extensions& wglext = wgl::extensions();
    if (!wglext.getPixelFormatAttribiv)
        return extras;
    if (wglext.multisample) {
        int name = WGL_SAMPLES_ARB;
        int value = 0;
        if (wglext.getPixelFormatAttribiv(deviceContext, format, 0, 1, &name, &value))
            extras.samples = value;
    }
    if (wglext.framebufferSRGB) {
        int name = WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB;
        int value = 0;
        if (wglext.getPixelFormatAttribiv(deviceContext, format, 0, 1, &name, &value))
            extras.sRGB = value ? TRUE : FALSE;
    }
    return extras;
}

} // namespace

// As choosePixelFormat with the samples and sRGB capability as minimums; the fewest samples beyond the
// request win before anything else.
int choosePixelFormatWith(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request, const PixelFormatExtras& wanted)
{
    if (!request || wanted.samples < 0)
        return 0;
    ::HDC dc = native(deviceContext);
    ::PIXELFORMATDESCRIPTOR nativeFormat;
    int count = ::DescribePixelFormat(dc, 1, sizeof nativeFormat, &nativeFormat);
    int best = 0;
    long long bestCost = 0;
    for (int index = 1; index <= count; ++index) {
        PIXELFORMATDESCRIPTOR format;
        if (!::DescribePixelFormat(dc, index, sizeof nativeFormat, reinterpret_cast<::PIXELFORMATDESCRIPTOR*>(&format)))
            continue;
        if (!meets(format, *request))
            continue;
        PixelFormatExtras extras = extrasOf(dc, index);
        if (extras.samples < wanted.samples || (wanted.sRGB && !extras.sRGB))
            continue;
        long long formatCost = (extras.samples - wanted.samples) * 100000000LL + cost(format, *request);
        if (best == 0 || formatCost < bestCost) {
            best = index;
            bestCost = formatCost;
        }
    }
    return best;
}

BOOL describePixelFormatExtras(HDC deviceContext, int format, PixelFormatExtras* extras)
{
    ::PIXELFORMATDESCRIPTOR nativeFormat;
    if (!extras || !::DescribePixelFormat(native(deviceContext), format, sizeof nativeFormat, &nativeFormat))
        return FALSE;
    *extras = extrasOf(native(deviceContext), format);
    return TRUE;
}

BOOL setPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* request)
{
    int current = ::GetPixelFormat(native(deviceContext));
    if (current != 0)
        return current == format ? TRUE : FALSE;
    return ::SetPixelFormat(native(deviceContext), format, reinterpret_cast<const ::PIXELFORMATDESCRIPTOR*>(request));
}

// The colour bits leave out alpha, as the record's rules say; drivers (and Wine) count it in a 32-bit format.
int describePixelFormat(HDC deviceContext, int format, UINT size, PIXELFORMATDESCRIPTOR* descriptor)
{
    int count = ::DescribePixelFormat(native(deviceContext), format, size,
                                      reinterpret_cast<::PIXELFORMATDESCRIPTOR*>(descriptor));
    if (count != 0 && descriptor && size >= sizeof *descriptor && descriptor->iPixelType == PFD_TYPE_RGBA)
        descriptor->cColorBits = static_cast<BYTE>(colourBits(*descriptor));
    return count;
}

int getPixelFormat(HDC deviceContext)
{
    return ::GetPixelFormat(native(deviceContext));
}

// The formats are the window's own device context's: there is nothing to list ahead.
void prefetchPixelFormats()
{
}

} // namespace tessera::platform
