#include "WaylandSurface.h"

#include "../windowing/WindowingConnection.h"
#include "../windowing/WindowingContext.h"

#include <platform/egl/EglContextAttributes.h>

#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace tessera::platform::wayland {

namespace {

struct Context : windowing::NativeContext {
    EGLContext context = EGL_NO_CONTEXT;
};

struct Config : windowing::NativeFormat {
    EGLConfig config = nullptr;
};

// Said once: every GL view of the process fails, and the first failure tells why.
void reportFailure(const char* what)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    std::string text = std::string("Cannot render on Wayland: ") + what + " (EGL error " + code + ").\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// One EGL display on the process's compositor connection, kept to the process's end as the connection is.
EGLDisplay display()
{
    static const EGLDisplay opened = [] {
        wl_display* compositor = processDisplay();
        if (!compositor) {
            reportFailure("no Wayland display");
            return EGL_NO_DISPLAY;
        }
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, compositor, nullptr);
        if (display == EGL_NO_DISPLAY) {
            reportFailure("no EGL display");
            return EGL_NO_DISPLAY;
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            reportFailure("EGL does not initialise");
            return EGL_NO_DISPLAY;
        }
        return display;
    }();
    return opened;
}

bool bindOpenGl()
{
    return eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
}

int attribute(EGLConfig config, EGLint name)
{
    EGLint value = 0;
    eglGetConfigAttrib(display(), config, name, &value);
    return value;
}

BYTE low(int value)
{
    return static_cast<BYTE>(value & 0xFF);
}

bool isUsable(EGLConfig config)
{
    return (attribute(config, EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) &&
           (attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) &&
           attribute(config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
}

// A compositor takes whole frames only: every format is double-buffered. The channels lie as in the
// compositor's own formats: blue lowest, alpha highest.
PIXELFORMATDESCRIPTOR describe(EGLConfig config)
{
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof d;
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cRedBits = low(attribute(config, EGL_RED_SIZE));
    d.cGreenBits = low(attribute(config, EGL_GREEN_SIZE));
    d.cBlueBits = low(attribute(config, EGL_BLUE_SIZE));
    d.cAlphaBits = low(attribute(config, EGL_ALPHA_SIZE));
    d.cColorBits = static_cast<BYTE>(d.cRedBits + d.cGreenBits + d.cBlueBits);
    d.cBlueShift = 0;
    d.cGreenShift = d.cBlueBits;
    d.cRedShift = static_cast<BYTE>(d.cBlueBits + d.cGreenBits);
    d.cAlphaShift = d.cAlphaBits ? d.cColorBits : 0;
    d.cDepthBits = low(attribute(config, EGL_DEPTH_SIZE));
    d.cStencilBits = low(attribute(config, EGL_STENCIL_SIZE));
    d.iLayerType = PFD_MAIN_PLANE;
    return d;
}

} // namespace

std::vector<windowing::Format> loadFormats()
{
    std::vector<windowing::Format> formats;
    if (display() == EGL_NO_DISPLAY)
        return formats;
    EGLint count = 0;
    eglGetConfigs(display(), nullptr, 0, &count);
    std::vector<EGLConfig> configs(std::size_t(std::max(0, count)));
    eglGetConfigs(display(), configs.data(), count, &count);
    for (EGLConfig each : configs) {
        if (!isUsable(each))
            continue;
        auto config = std::make_shared<Config>();
        config->config = each;
        windowing::Format format;
        format.descriptor = describe(each);
        format.samples = attribute(each, EGL_SAMPLES);
        format.slow = attribute(each, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
        format.native = config;
        formats.push_back(std::move(format));
    }
    if (formats.empty())
        reportFailure("no EGL configuration renders desktop OpenGL to a window");
    return formats;
}

bool applyFormat(windowing::Connection&, windowing::WindowState& window, const windowing::Format& format)
{
    Surface& surface = surfaceOf(window);
    if (surface.eglWindow)
        return true;
    windowing::Geometry geometry = window.currentGeometry();
    surface.config = static_cast<const Config&>(*format.native).config;
    surface.eglWindow =
        wl_egl_window_create(surface.surface, std::max(1, geometry.width), std::max(1, geometry.height));
    if (!surface.eglWindow)
        return false;
    surface.eglSurface = eglCreatePlatformWindowSurface(display(), surface.config, surface.eglWindow, nullptr);
    if (surface.eglSurface == EGL_NO_SURFACE) {
        wl_egl_window_destroy(surface.eglWindow);
        surface.eglWindow = nullptr;
        return false;
    }
    return true;
}

void resizeGlSurface(windowing::WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (!surface.eglWindow)
        return;
    windowing::Geometry geometry = window.currentGeometry();
    wl_egl_window_resize(surface.eglWindow, std::max(1, geometry.width), std::max(1, geometry.height), 0, 0);
    wl_surface_set_buffer_scale(surface.surface, surface.scale);
}

void destroyGlSurface(windowing::WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.eglSurface != EGL_NO_SURFACE) {
        if (eglGetCurrentSurface(EGL_DRAW) == surface.eglSurface)
            eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display(), surface.eglSurface);
    }
    surface.eglSurface = EGL_NO_SURFACE;
    if (surface.eglWindow)
        wl_egl_window_destroy(surface.eglWindow);
    surface.eglWindow = nullptr;
}

std::unique_ptr<windowing::NativeContext> createContext(windowing::Connection&, const windowing::Format& format)
{
    if (display() == EGL_NO_DISPLAY || !bindOpenGl())
        return nullptr;
    EGLContext context =
        eglCreateContext(display(), static_cast<const Config&>(*format.native).config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        reportFailure("EGL refuses an OpenGL context");
        return nullptr;
    }
    auto record = std::make_unique<Context>();
    record->context = context;
    return record;
}

std::unique_ptr<windowing::NativeContext> createContextWith(windowing::Connection&, const windowing::Format& format,
                                                            const GlContextRequest& request,
                                                            windowing::NativeContext* share)
{
    if (display() == EGL_NO_DISPLAY || !bindOpenGl())
        return nullptr;
    const std::vector<EGLint> attributes = egl::contextAttributes(request);
    EGLContext with = share ? static_cast<Context*>(share)->context : EGL_NO_CONTEXT;
    // A request EGL cannot meet is an answer, not a failure of the display: nothing is reported.
    EGLContext context =
        eglCreateContext(display(), static_cast<const Config&>(*format.native).config, with, attributes.data());
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    auto record = std::make_unique<Context>();
    record->context = context;
    return record;
}

bool setSwapInterval(windowing::Connection&, windowing::WindowState& window, int interval)
{
    Surface& surface = surfaceOf(window);
    if (surface.eglSurface == EGL_NO_SURFACE || interval < 0)
        return false;
    // The pacing is this back end's (a frame callback per swap): EGL's interval stays 0. Any interval of
    // 1 or more waits for one frame, as EGL's range on this platform is 0 to 1.
    surface.swapInterval = std::min(interval, 1);
    return true;
}

int getSwapInterval(windowing::Connection&, windowing::WindowState& window)
{
    return surfaceOf(window).swapInterval;
}

bool makeCurrent(windowing::Connection&, windowing::NativeContext& native, windowing::WindowState& window)
{
    Context& context = static_cast<Context&>(native);
    Surface& surface = surfaceOf(window);
    if (!bindOpenGl() || surface.eglSurface == EGL_NO_SURFACE)
        return false;
    if (!eglMakeCurrent(display(), surface.eglSurface, surface.eglSurface, context.context))
        return false;
    // EGL's own wait for the compositor's frame has no bound, and a hidden window never gets one.
    eglSwapInterval(display(), 0);
    return true;
}

void releaseCurrent(windowing::Connection&)
{
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool swapBuffers(windowing::Connection& connection, windowing::WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.eglSurface == EGL_NO_SURFACE || eglGetCurrentSurface(EGL_DRAW) != surface.eglSurface)
        return false;
    // A hidden surface takes no buffer, nor does a top-level one before the desktop has configured it: the
    // frame is drawn but not shown.
    if (!surface.shown || (isTopLevel(surface) && !surface.configured))
        return true;
    // Paced: the thread waits until the compositor has shown the last frame, so that frames asked for in
    // the meantime (the ticker's invalidations) become one paint; bounded, for the compositor shows an
    // occluded or minimised surface no frame at all.
    if (surface.swapInterval > 0) {
        waitForFrame(connection, surface, frameWaitMilliseconds);
        requestFrame(connection, surface);
    }
    bool swapped = eglSwapBuffers(display(), surface.eglSurface) == EGL_TRUE;
    wakeAllQueues();
    return swapped;
}

void destroyContext(windowing::Connection&, windowing::NativeContext& native)
{
    eglDestroyContext(display(), static_cast<Context&>(native).context);
}

} // namespace tessera::platform::wayland
