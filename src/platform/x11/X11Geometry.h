#pragma once

#include "X11WindowState.h"

namespace tessera::platform::x11 {

// X has no empty windows: a window 0 pixels wide is 1 pixel wide on the server and 0 to its owner.
inline int serverExtent(int extent)
{
    return extent > 0 ? extent : 1;
}
inline int logicalExtent(int known, int server)
{
    return known == 0 && server == 1 ? 0 : server;
}

enum class GeometryReport { called, posted };

// WM_MOVE and WM_SIZE for what changed since the last report, called at once or queued; WM_SIZE first when
// sizeFirst (as at creation), else WM_MOVE first.
void reportGeometry(const WindowPointer& window, GeometryReport how, bool sizeFirst);

} // namespace tessera::platform::x11
