/*
 * Turns icon images into a window's icon property and cursor images into server cursors. A cursor
 * request first looks in the connection's cache by the image's serial; on a miss the cursor is
 * made from a blank pixel, a stock shape or the image's own pixels, then kept for later windows.
 * Icons are not cached: each call rebuilds the whole property. Both entries end with a flush, so
 * the change does not wait in Xlib's buffer.
 */
#include "X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <vector>

// Window icons as _NET_WM_ICON, cursors as the server's cursors of this connection.
namespace tessera::platform::x11 {

namespace {

struct StockShape {
    int id;
    unsigned int glyph;
    // The name the cursor carries, as cursor themes call the shape.
    const char* name;
};

// Each name is also the font glyph's, except for IDC_NO, whose fallback glyph is a plain X.
constexpr StockShape stockShapes[] = {
    {IDC_ARROW, XC_left_ptr, "left_ptr"},
    {IDC_IBEAM, XC_xterm, "xterm"},
    {IDC_WAIT, XC_watch, "watch"},
    {IDC_CROSS, XC_crosshair, "crosshair"},
    {IDC_SIZENWSE, XC_bottom_right_corner, "bottom_right_corner"},
    {IDC_SIZENESW, XC_bottom_left_corner, "bottom_left_corner"},
    {IDC_SIZEWE, XC_sb_h_double_arrow, "sb_h_double_arrow"},
    {IDC_SIZENS, XC_sb_v_double_arrow, "sb_v_double_arrow"},
    {IDC_SIZEALL, XC_fleur, "fleur"},
    {IDC_NO, XC_X_cursor, "crossed_circle"},
    {IDC_HAND, XC_hand2, "hand2"},
};

bool hasFixes(Display* display)
{
    int event = 0;
    int error = 0;
    return XFixesQueryExtension(display, &event, &error);
}

Cursor stockCursor(Display* display, int id)
{
    for (const StockShape& shape : stockShapes) {
        if (shape.id != id)
            continue;
        // A theme's cursor of that name where one is installed, else the core cursor font's.
        Cursor cursor = XcursorLibraryLoadCursor(display, shape.name);
        if (!cursor)
            cursor = XCreateFontCursor(display, shape.glyph);
        if (cursor && hasFixes(display))
            XFixesSetCursorName(display, cursor, shape.name);
        return cursor;
    }
    // An id outside the table gives 0, which showCursor takes as leaving the window's cursor
    // alone.
    return 0;
}

// Expects width * height pixels with straight alpha in the top byte, then red, green and blue.
Cursor imageCursor(Display* display, int width, int height, int hotX, int hotY, const std::uint32_t* pixels)
{
    XcursorImage* image = XcursorImageCreate(width, height);
    if (!image)
        return 0;
    image->xhot = static_cast<XcursorDim>(hotX);
    image->yhot = static_cast<XcursorDim>(hotY);
    // The server takes premultiplied alpha.
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        std::uint32_t pixel = pixels[i];
        std::uint32_t alpha = pixel >> 24;
        // Adding 127 rounds to the nearest value: channel 200 at alpha 128 gives 25727 / 255 =
        // 100, and alpha 255 leaves the channel unchanged.
        auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        image->pixels[i] =
            alpha << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 | scale(pixel & 0xFF);
    }
    Cursor cursor = XcursorImageLoadCursor(display, image);
    XcursorImageDestroy(image);
    return cursor;
}

Cursor serverCursor(Connection& connection, const windowing::IconImage& cursor)
{
    // The serial alone is the key, so an image whose pixels change needs a new serial to be seen.
    auto found = connection.cursors.find(cursor.serial);
    if (found != connection.cursors.end())
        return found->second;
    Display* display = connection.display();
    Cursor made = 0;
    // A transparent pixel is needed to hide the pointer: defining no cursor would show the parent
    // window's instead.
    if (cursor.hidden) {
        std::uint32_t blank = 0;
        made = imageCursor(display, 1, 1, 0, 0, &blank);
    } else if (cursor.stock) {
        made = stockCursor(display, cursor.stock);
    } else {
        made = imageCursor(display, cursor.width, cursor.height, cursor.hotX, cursor.hotY, cursor.pixels.data());
    }
    // A failure is not stored, so the next request tries again.
    if (made)
        connection.cursors.emplace(cursor.serial, made);
    return made;
}

// Appends width, height, then the pixels: a 16 x 16 icon adds 258 entries. A null icon adds
// nothing.
void appendIcon(std::vector<long>& property, const windowing::IconImage* icon)
{
    if (!icon)
        return;
    property.push_back(icon->width);
    property.push_back(icon->height);
    // Format 32 properties travel as longs, whatever their width.
    for (std::uint32_t pixel : icon->pixels)
        property.push_back(static_cast<long>(pixel));
}

} // namespace

void setIcons(windowing::Connection& connection, WindowState& window, const windowing::IconImage* big,
              const windowing::IconImage* small)
{
    Connection& x11 = x11Of(connection);
    std::vector<long> property;
    appendIcon(property, big);
    appendIcon(property, small);
    if (property.empty()) {
        XDeleteProperty(x11.display(), xidOf(window), x11.netWmIcon);
    } else {
        // The last argument counts longs, not bytes. Replacing drops the icons set before.
        XChangeProperty(x11.display(), xidOf(window), x11.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
    }
    XFlush(x11.display());
}

void showCursor(windowing::Connection& connection, WindowState& window, const windowing::IconImage& cursor)
{
    Connection& x11 = x11Of(connection);
    Cursor server = serverCursor(x11, cursor);
    if (!server)
        return;
    XDefineCursor(x11.display(), xidOf(window), server);
    XFlush(x11.display());
}

} // namespace tessera::platform::x11
