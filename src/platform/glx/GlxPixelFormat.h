#pragma once

#include "../windowing/WindowingBackend.h"

#include <GL/glx.h>

namespace tessera::platform::glx {

// The GLX side of a pixel format.
struct Config : windowing::NativeFormat {
    GLXFBConfig config = nullptr;
    VisualID visualId = 0;
    Visual* visual = nullptr;
    int depth = 0;
};

inline const Config& configOf(const windowing::Format& format)
{
    return static_cast<const Config&>(*format.native);
}

// The context entries of the X11 back end (see windowing/WindowingBackend.h).
std::vector<windowing::Format> loadFormats(windowing::Connection& connection);
bool applyFormat(windowing::Connection& connection, windowing::WindowState& window, const windowing::Format& format);
std::unique_ptr<windowing::NativeContext> createContext(windowing::Connection& connection,
                                                        const windowing::Format& format);
bool makeCurrent(windowing::Connection& connection, windowing::NativeContext& context, windowing::WindowState& window);
void releaseCurrent(windowing::Connection& connection);
bool swapBuffers(windowing::Connection& connection, windowing::WindowState& window);
void destroyContext(windowing::Connection& connection, windowing::NativeContext& context);

} // namespace tessera::platform::glx
