#include "GlxPixelFormat.h"

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"

#include <X11/Xutil.h>

#include <bit>
#include <memory>

namespace tessera::platform::glx {

namespace {

int attribute(Display* display, GLXFBConfig config, int name)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, name, &value);
    return value;
}

BYTE low(int value)
{
    return static_cast<BYTE>(value & 0xFF);
}

BYTE shiftOf(unsigned long mask)
{
    return mask ? static_cast<BYTE>(std::countr_zero(mask)) : 0;
}

PIXELFORMATDESCRIPTOR describe(Display* display, GLXFBConfig config, const XVisualInfo& visual)
{
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof d;
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    if (attribute(display, config, GLX_DOUBLEBUFFER))
        d.dwFlags |= PFD_DOUBLEBUFFER;
    if (attribute(display, config, GLX_STEREO))
        d.dwFlags |= PFD_STEREO;
    d.iPixelType = PFD_TYPE_RGBA;
    d.cRedBits = low(attribute(display, config, GLX_RED_SIZE));
    d.cGreenBits = low(attribute(display, config, GLX_GREEN_SIZE));
    d.cBlueBits = low(attribute(display, config, GLX_BLUE_SIZE));
    d.cAlphaBits = low(attribute(display, config, GLX_ALPHA_SIZE));
    d.cColorBits = static_cast<BYTE>(d.cRedBits + d.cGreenBits + d.cBlueBits);
    d.cRedShift = shiftOf(visual.red_mask);
    d.cGreenShift = shiftOf(visual.green_mask);
    d.cBlueShift = shiftOf(visual.blue_mask);
    if (d.cAlphaBits && visual.depth > 24) {
        unsigned long all = visual.depth >= 32 ? 0xFFFFFFFFul : ((1ul << visual.depth) - 1);
        d.cAlphaShift = shiftOf(all & ~(visual.red_mask | visual.green_mask | visual.blue_mask));
    }
    d.cAccumRedBits = low(attribute(display, config, GLX_ACCUM_RED_SIZE));
    d.cAccumGreenBits = low(attribute(display, config, GLX_ACCUM_GREEN_SIZE));
    d.cAccumBlueBits = low(attribute(display, config, GLX_ACCUM_BLUE_SIZE));
    d.cAccumAlphaBits = low(attribute(display, config, GLX_ACCUM_ALPHA_SIZE));
    d.cAccumBits = static_cast<BYTE>(d.cAccumRedBits + d.cAccumGreenBits + d.cAccumBlueBits + d.cAccumAlphaBits);
    d.cDepthBits = low(attribute(display, config, GLX_DEPTH_SIZE));
    d.cStencilBits = low(attribute(display, config, GLX_STENCIL_SIZE));
    d.cAuxBuffers = low(attribute(display, config, GLX_AUX_BUFFERS));
    d.iLayerType = PFD_MAIN_PLANE;
    return d;
}

bool isUsable(Display* display, GLXFBConfig config)
{
    return (attribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
           (attribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
           attribute(display, config, GLX_X_RENDERABLE) && attribute(display, config, GLX_LEVEL) == 0;
}

// NOTE: the GL driver is loaded for each display connection and unloaded when the last one closes. Window
// threads open and close their connections with their windows, so without a connection that stays the
// driver (and its code generator) would be loaded again for every window, and what it keeps in its globals
// would be lost each time it is unloaded. One connection with GLX set up stays open for the process.
void keepDriverLoaded()
{
    static Display* anchor = [] {
        // Opened as every connection is, so that losing the server here ends the process as it does there.
        Display* display = x11::Connection::openDisplay();
        if (!display)
            return display;
        x11::DisplayLoss::Guard guard(display);
        int count = 0;
        GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
        if (configs)
            XFree(configs);
        return display;
    }();
    (void)anchor;
}

} // namespace

std::vector<windowing::Format> loadFormats(windowing::Connection& shared)
{
    keepDriverLoaded();
    x11::Connection& connection = x11::x11Of(shared);
    std::vector<windowing::Format> formats;
    Display* display = connection.display();
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, connection.screen(), &count);
    for (int i = 0; i < count; ++i) {
        if (!isUsable(display, configs[i]))
            continue;
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        if (!visual)
            continue;
        if (visual->c_class == TrueColor) {
            auto config = std::make_shared<Config>();
            config->config = configs[i];
            config->visualId = visual->visualid;
            config->visual = visual->visual;
            config->depth = visual->depth;
            windowing::Format format;
            format.samples = attribute(display, configs[i], GLX_SAMPLES);
            format.slow = attribute(display, configs[i], GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
            format.descriptor = describe(display, configs[i], *visual);
            format.native = std::move(config);
            formats.push_back(std::move(format));
        }
        XFree(visual);
    }
    if (configs)
        XFree(configs);
    return formats;
}

bool applyFormat(windowing::Connection&, windowing::WindowState& window, const windowing::Format& format)
{
    const Config& config = configOf(format);
    // NOTE: X fixes a window's visual when the window is created, so a format with another visual needs a
    // new window, which takes over the handle.
    return config.visualId == x11::surfaceOf(window).visualId ||
           x11::recreateWithVisual(window, config.visual, config.depth);
}

} // namespace tessera::platform::glx
