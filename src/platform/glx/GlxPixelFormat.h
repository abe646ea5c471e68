#pragma once

#include <platform/PixelFormat.h>

#include <GL/glx.h>

#include <vector>

namespace tessera::platform::x11 {
class Connection;
}

namespace tessera::platform::glx {

// A format as the server numbers it: the same on every connection to that server.
struct Format {
    int configId = 0;
    VisualID visualId = 0;
    int depth = 0;
    int samples = 0;
    bool slow = false;
    // Another format has the same visual, so a context made from the visual alone could be of either.
    bool sharesVisual = false;
    PIXELFORMATDESCRIPTOR descriptor{};
};

// The window-capable true-colour formats of the display, in the server's order; format n is entry n - 1.
struct FormatTable {
    std::vector<Format> formats;

    const Format* find(int number) const
    {
        return number >= 1 && number <= static_cast<int>(formats.size()) ? &formats[number - 1] : nullptr;
    }
};

// Asked of the server once per process, on a connection that stays open, and shared by every window
// thread's connection.
const FormatTable& formats();

// The format's visual on a connection's screen; null when that screen has no such visual.
Visual* visualOf(const x11::Connection& connection, const Format& format);

// A legacy GL context of the format on a connection, or null.
GLXContext createContextOf(const x11::Connection& connection, const Format& format);

} // namespace tessera::platform::glx
