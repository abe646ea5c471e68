#pragma once

#include "../windowing/WindowingBackend.h"

#include <EGL/egl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_egl_window;
struct wl_output;
struct libdecor_frame;
struct wl_subsurface;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

namespace tessera::platform::wayland {

// The compositor's part of a window: a surface, with the desktop's roles on a top-level one (an
// xdg_toplevel) or a subsurface of its parent's surface on a child one. Until it has a pixel format the
// window shows a plain buffer of its own; after, the GL swaps give the surface its buffers.
//
// The window's sizes, positions and pointer coordinates are buffer pixels: on an output of integer scale
// s a surface unit holds s x s of them (wl_surface.set_buffer_scale), so that a window draws at the
// output's own resolution. The compositor's surface units are converted here, at the protocol's edge.
struct Surface : windowing::Surface {
    std::uintptr_t id = 0;
    wl_surface* surface = nullptr;
    // A top-level window's roles: libdecor's frame (its xdg_toplevel, with decorations drawn here where the
    // compositor draws none), or the xdg_toplevel of its own where there is no libdecor.
    libdecor_frame* decorated = nullptr;
    xdg_surface* shell = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_subsurface* subsurface = nullptr;
    // The parent's surface, committed after the subsurface moves (positions apply with the parent's state).
    wl_surface* parentSurface = nullptr;

    // A top-level surface takes buffers only once the desktop has configured it; a hidden one none.
    std::atomic<bool> configured{false};
    std::atomic<bool> shown{false};
    int pendingWidth = 0;
    int pendingHeight = 0;
    bool pendingPlaced = false;
    // The size the window has when the desktop does not place it (full screen, maximised): the program's
    // own or the user's, restored when the desktop leaves the size to the window again.
    int ownWidth = 0;
    int ownHeight = 0;
    // The size the desktop gave, in surface units, while it places the window; 0 while it does not.
    int placedWidth = 0;
    int placedHeight = 0;
    // The window's own size in surface units, for libdecor's configure on the reader's thread.
    std::atomic<int> ownUnitsWidth{0};
    std::atomic<int> ownUnitsHeight{0};

    wl_buffer* plain = nullptr;
    int plainWidth = 0;
    int plainHeight = 0;

    EGLConfig config = nullptr;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    // Swaps are paced by the compositor's frame callbacks (EGL's own wait stays off: it waits for ever for
    // a frame a hidden or occluded surface never gets): with an interval of 1 a swap first waits, for at
    // most frameWait, until the compositor has shown the previous frame; 0 waits for nothing.
    std::atomic<int> swapInterval{1};
    wl_callback* frame = nullptr;

    // The outputs the surface is shown on, and the buffer scale it uses: the largest scale among them,
    // or 1 while the window's size is no whole number of surface units at that scale.
    std::vector<wl_output*> outputs;
    int scale = 1;

    MINMAXINFO limits{};
};

inline Surface& surfaceOf(const windowing::WindowState& window)
{
    return static_cast<Surface&>(*window.surface);
}

// What this back end's surfaces are tagged with: the seat's events also name libdecor's.
extern const char* const surfaceTag;
inline bool isTopLevel(const Surface& surface)
{
    return surface.toplevel || surface.decorated;
}

// How long a swap waits for the compositor to show the previous frame before it shows the next anyway.
constexpr int frameWaitMilliseconds = 100;

// The process's one connection to the compositor, opened by the first window's thread; null when there is
// none (after a report of why).
wl_display* processDisplay();
// Every thread's connection drains its queue again: events read by one thread may belong to another's.
void wakeAllQueues();

// Asks the compositor to tell when it shows the surface's next commit (WaylandDisplay.cpp).
void requestFrame(windowing::Connection& connection, Surface& surface);
// Waits, dispatching the thread's queue, until the compositor has shown the frame asked for last, or the
// bound has passed (the request is then dropped); true when it was shown in time.
bool waitForFrame(windowing::Connection& connection, Surface& surface, int milliseconds);
// Surface units to the window's pixels and back.
inline int toPixels(const Surface& surface, int units)
{
    return units * surface.scale;
}
inline int toUnits(const Surface& surface, int pixels)
{
    return pixels / surface.scale;
}

// The context entries (WaylandEgl.cpp).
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

// The GL surface follows the window's size (in pixels) and scale.
void resizeGlSurface(windowing::WindowState& window);
void destroyGlSurface(windowing::WindowState& window);

} // namespace tessera::platform::wayland
