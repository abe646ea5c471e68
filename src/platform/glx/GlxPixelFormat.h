#pragma once

#include "../windowing/WindowingBackend.h"

#include <GL/glx.h>

namespace tessera::platform::x11 {
class Connection;
}

namespace tessera::platform::glx {

// The GLX side of a pixel format, as the server numbers it: the same on every connection to that server.
struct Config : windowing::NativeFormat {
    int configId = 0;
    VisualID visualId = 0;
    int depth = 0;
    // Another format has the same visual, so a context made from the visual alone could be of either.
    bool sharesVisual = false;
};

inline const Config& configOf(const windowing::Format& format)
{
    return static_cast<const Config&>(*format.native);
}

// The format's visual on a connection's screen; null when that screen has no such visual.
Visual* visualOf(const x11::Connection& connection, const Config& config);

// A legacy GL context of the format on a connection, or null.
GLXContext createContextOf(const x11::Connection& connection, const Config& config);
// The connection's handle of the format's config, or null; the library keeps what it hands out.
GLXFBConfig fbConfigOf(const x11::Connection& connection, const Config& config);

// The context entries of the X11 back end (see windowing/WindowingBackend.h).
std::vector<windowing::Format> loadFormats();
bool applyFormat(windowing::Connection& connection, windowing::WindowState& window, const windowing::Format& format);
std::unique_ptr<windowing::NativeContext> createContext(windowing::Connection& connection,
                                                        const windowing::Format& format);
std::unique_ptr<windowing::NativeContext> createContextWith(windowing::Connection& connection,
                                                            const windowing::Format& format,
                                                            const GlContextRequest& request,
                                                            windowing::NativeContext* share);
bool makeCurrent(windowing::Connection& connection, windowing::NativeContext& context, windowing::WindowState& window);
void releaseCurrent(windowing::Connection& connection);
bool swapBuffers(windowing::Connection& connection, windowing::WindowState& window);
bool setSwapInterval(windowing::Connection& connection, windowing::WindowState& window, int interval);
int getSwapInterval(windowing::Connection& connection, windowing::WindowState& window);
void destroyContext(windowing::Connection& connection, windowing::NativeContext& context);

} // namespace tessera::platform::glx
