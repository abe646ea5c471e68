#pragma once

#include "../windowing/WindowingBackend.h"

#include <EGL/egl.h>

#include <mutex>
#include <vector>

namespace tessera::platform::headless {

// A window of the headless screen: its GL surface, once it has a pixel format, is an off-screen buffer of
// the window's size, so that framebuffer 0 and swaps keep their meaning.
struct Surface : windowing::Surface {
    EGLConfig config = nullptr;
    bool sRGB = false;
    EGLSurface buffer = EGL_NO_SURFACE;
    int width = 0;
    int height = 0;
    MINMAXINFO limits{};
    // The swap interval EGL took for the buffer, within the config's range.
    int swapInterval = 1;

    // The last swapped frame, RGBA bottom row first, when frames are kept.
    mutable std::mutex frameLock;
    std::vector<unsigned char> frame;
    int frameWidth = 0;
    int frameHeight = 0;
};

inline Surface& surfaceOf(const windowing::WindowState& window)
{
    return static_cast<Surface&>(*window.surface);
}

// The context entries (HeadlessEgl.cpp).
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

// The off-screen buffer follows the window's size; a context bound to it on this thread moves over.
void resizeBuffer(windowing::WindowState& window);
void destroyBuffer(windowing::WindowState& window);
// Whether swaps keep their frames.
bool keepsFrames();

} // namespace tessera::platform::headless
