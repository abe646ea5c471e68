#pragma once

#include "../windowing/WindowingBackend.h"

#include <EGL/egl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_egl_window;
struct wl_subsurface;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;

namespace tessera::platform::wayland {

// The compositor's part of a window: a surface, with the desktop's roles on a top-level one (an
// xdg_toplevel) or a subsurface of its parent's surface on a child one. Until it has a pixel format the
// window shows a plain buffer of its own; after, the GL swaps give the surface its buffers.
struct Surface : windowing::Surface {
    std::uintptr_t id = 0;
    wl_surface* surface = nullptr;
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

    wl_buffer* plain = nullptr;
    int plainWidth = 0;
    int plainHeight = 0;

    EGLConfig config = nullptr;
    wl_egl_window* eglWindow = nullptr;
    EGLSurface eglSurface = EGL_NO_SURFACE;
    std::atomic<bool> intervalSet{false};
    // Swaps wait for no frame of the compositor unless the program asks for an interval.
    std::atomic<int> swapInterval{0};

    MINMAXINFO limits{};
};

inline Surface& surfaceOf(const windowing::WindowState& window)
{
    return static_cast<Surface&>(*window.surface);
}

// The process's one connection to the compositor, opened by the first window's thread; null when there is
// none (after a report of why).
wl_display* processDisplay();
// Every thread's connection drains its queue again: events read by one thread may belong to another's.
void wakeAllQueues();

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

// The GL surface follows the window's size.
void resizeGlSurface(windowing::WindowState& window);
void destroyGlSurface(windowing::WindowState& window);

} // namespace tessera::platform::wayland
