/*
 * Makes icons and cursors from pixel arrays, reads their pixels back, and passes mouse capture and
 * cursor changes to the system. Both create functions share madeFromPixels, which copies the
 * pixels into a temporary bitmap and builds the handle from it. The caller owns that handle and
 * gives it back through destroyIcon or destroyCursor. Pixels go in and come out in the same order,
 * top row first, with blue in the lowest byte.
 */
#include "WglWindowState.h"

#include <cstring>

// Icons and cursors as the system's own, drawn from 32-bit colour bitmaps with alpha.
namespace tessera::platform {

namespace {

constexpr int largestExtent = 256;

::HICON madeFromPixels(int width, int height, const std::uint32_t* pixels, bool icon, int hotX, int hotY)
{
    if (!pixels || width <= 0 || height <= 0 || width > largestExtent || height > largestExtent)
        return nullptr;
    // The hot spot must lie within the image: for a width of 32, 31 is accepted and 32 is not.
    // Icons pass 0, 0, which always fits.
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height)
        return nullptr;
    ::BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height; // top row first
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    // Each pixel is 0xAARRGGBB, so 0x80FF0000 is red at about half opacity.
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    ::HDC screen = ::GetDC(nullptr);
    ::HBITMAP colour =
        ::CreateDIBSection(screen, reinterpret_cast<::BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    // Rows of 32-bit pixels need no padding, so one copy does for the whole image: 32 by 32 takes
    // 4096 bytes.
    std::memcpy(bits, pixels, std::size_t(width) * std::size_t(height) * 4);
    // The colour bitmap's alpha decides; the mask only has to be there.
    ::HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
    ::ICONINFO info{};
    // FALSE makes a cursor; the system heeds the hot spot only then.
    info.fIcon = icon ? TRUE : FALSE;
    info.xHotspot = static_cast<::DWORD>(hotX);
    info.yHotspot = static_cast<::DWORD>(hotY);
    info.hbmMask = mask;
    info.hbmColor = colour;
    ::HICON made = mask ? ::CreateIconIndirect(&info) : nullptr;
    ::DeleteObject(colour);
    // CreateIconIndirect copies both bitmaps, so these are deleted whether or not it succeeded.
    if (mask)
        ::DeleteObject(mask);
    return made;
}

} // namespace

HICON createIconFromPixels(int width, int height, const std::uint32_t* pixels)
{
    return win32::handle_cast<HICON>(madeFromPixels(width, height, pixels, true, 0, 0));
}

HCURSOR createCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY)
{
    return win32::handle_cast<HCURSOR>(madeFromPixels(width, height, pixels, false, hotX, hotY));
}

BOOL destroyIcon(HICON icon)
{
    return icon && ::DestroyIcon(win32::handle_cast<::HICON>(icon)) ? TRUE : FALSE;
}

BOOL destroyCursor(HCURSOR cursor)
{
    return cursor && ::DestroyCursor(win32::handle_cast<::HCURSOR>(cursor)) ? TRUE : FALSE;
}

// Meant to be called twice: first with null pixels to learn the size, then with room for width
// times height values. The buffer's size is not passed, so the caller must get it right.
BOOL getIconPixels(HICON icon, int* width, int* height, std::uint32_t* pixels)
{
    ::ICONINFO info{};
    if (!icon || !::GetIconInfo(win32::handle_cast<::HICON>(icon), &info))
        return FALSE;
    BOOL answered = FALSE;
    ::BITMAP bitmap{};
    // An icon without a colour bitmap, as black-and-white ones are, answers FALSE.
    if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        if (width)
            *width = bitmap.bmWidth;
        if (height)
            *height = bitmap.bmHeight;
        answered = TRUE;
        if (pixels) {
            ::BITMAPINFO request{};
            request.bmiHeader.biSize = sizeof request.bmiHeader;
            request.bmiHeader.biWidth = bitmap.bmWidth;
            // Negative for top row first, the order madeFromPixels takes.
            request.bmiHeader.biHeight = -bitmap.bmHeight;
            request.bmiHeader.biPlanes = 1;
            request.bmiHeader.biBitCount = 32;
            request.bmiHeader.biCompression = BI_RGB;
            ::HDC screen = ::GetDC(nullptr);
            // GetDIBits returns the number of rows copied, 0 on failure; width and height have
            // been written by then.
            answered = ::GetDIBits(screen, info.hbmColor, 0, UINT(bitmap.bmHeight), pixels, &request, DIB_RGB_COLORS)
                           ? TRUE
                           : FALSE;
            ::ReleaseDC(nullptr, screen);
        }
    }
    // GetIconInfo hands out copies that belong to the caller; left undeleted, they would use up
    // the process's GDI handles.
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return answered;
}

// Returns the window that held the capture before, or null.
HWND setCapture(HWND window)
{
    return wgl::portable(::SetCapture(wgl::native(window)));
}

BOOL releaseCapture()
{
    return ::ReleaseCapture();
}

HWND getCapture()
{
    return wgl::portable(::GetCapture());
}

// Returns the cursor shown before; null as the new one removes the cursor from the screen.
HCURSOR setCursor(HCURSOR cursor)
{
    return win32::handle_cast<HCURSOR>(::SetCursor(win32::handle_cast<::HCURSOR>(cursor)));
}

} // namespace tessera::platform
