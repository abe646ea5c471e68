#pragma once

#include <platform/PixelFormat.h>

#include <GL/glx.h>

#include <vector>

namespace tessera::platform::x11 {
class Connection;
}

namespace tessera::platform::glx {

struct Format {
    GLXFBConfig config = nullptr;
    VisualID visualId = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int samples = 0;
    bool slow = false;
    PIXELFORMATDESCRIPTOR descriptor{};
};

// The window-capable true-colour formats of one display, in the server's order; format n is entry n - 1.
struct FormatTable {
    std::vector<Format> formats;

    const Format* find(int number) const
    {
        return number >= 1 && number <= static_cast<int>(formats.size()) ? &formats[number - 1] : nullptr;
    }
};

// Loaded on first use and kept with the connection.
const FormatTable& formatsOf(x11::Connection& connection);

} // namespace tessera::platform::glx
