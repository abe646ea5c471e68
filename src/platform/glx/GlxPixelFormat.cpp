#include "GlxPixelFormat.h"

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"

#include <X11/Xutil.h>

#include <bit>
#include <memory>
#include <unordered_map>

namespace tessera::platform::glx {

namespace {

int attribute(Display* display, GLXFBConfig config, int name)
{
    // Stays 0 when the query fails, so a missing attribute reads as absent.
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
    // The position of the lowest set bit: 0xFF0000 gives 16 and 0xFF00 gives 8. An empty mask is
    // handled apart because countr_zero would answer the full width of the type.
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
    // Alpha is left out here, so 8 bits each of red, green, blue and alpha give 24; the
    // accumulation total below does include alpha.
    d.cColorBits = static_cast<BYTE>(d.cRedBits + d.cGreenBits + d.cBlueBits);
    d.cRedShift = shiftOf(visual.red_mask);
    d.cGreenShift = shiftOf(visual.green_mask);
    d.cBlueShift = shiftOf(visual.blue_mask);
    // X visuals have no alpha mask, so alpha is taken to be the bits the three colours leave over.
    // At depth 32 with masks 0xFF0000, 0xFF00 and 0xFF, that leaves 0xFF000000 and a shift of 24.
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
    // Accepts configurations that can draw to a window in RGBA, have an X visual and lie in the
    // main plane, level 0, rather than an overlay or underlay.
    return (attribute(display, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
           (attribute(display, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
           attribute(display, config, GLX_X_RENDERABLE) && attribute(display, config, GLX_LEVEL) == 0;
}

// The format's visual on the connection's screen, copied out of the list Xlib hands back.
bool findVisual(const x11::Connection& connection, const Config& config, XVisualInfo& info)
{
    XVisualInfo pattern{};
    pattern.visualid = config.visualId;
    pattern.screen = connection.screen();
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(connection.display(), VisualIDMask | VisualScreenMask, &pattern, &count);
    if (found && count > 0)
        info = *found;
    if (found)
        XFree(found);
    return count > 0;
}

} // namespace

// NOTE: the system's GLX library records, for every config handle a display hands out, which driver it
// belongs to, in a process-wide table that closing the display does not clear (about 70 bytes a config,
// 840 configs under Xvfb: some 60 KB for every connection that asks for the list). Window threads open and
// close a connection per window, so the list is asked for once per process (the core keeps it), here, and
// each window's connection makes its context from the format's visual, which that library does not record.
//
// The GL driver is loaded for each display connection and unloaded when the last one closes, so without a
// connection that stays the driver (and its code generator) would also be loaded again for every window.
// The connection that asks for the list therefore stays open for the process.
std::vector<windowing::Format> loadFormats()
{
    std::vector<windowing::Format> formats;
    // Opened as every connection is, so that losing the server here ends the process as it does there.
    Display* display = x11::Connection::openDisplay();
    if (!display)
        return formats;
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    std::vector<std::shared_ptr<Config>> configs;
    int count = 0;
    GLXFBConfig* listed = glXGetFBConfigs(display, DefaultScreen(display), &count);
    for (int i = 0; i < count; ++i) {
        if (!isUsable(display, listed[i]))
            continue;
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, listed[i]);
        if (!visual)
            continue;
        if (visual->c_class == TrueColor) {
            auto config = std::make_shared<Config>();
            config->configId = attribute(display, listed[i], GLX_FBCONFIG_ID);
            config->visualId = visual->visualid;
            config->depth = visual->depth;
            windowing::Format format;
            format.samples = attribute(display, listed[i], GLX_SAMPLES);
            format.sRGB = attribute(display, listed[i], GLX_FRAMEBUFFER_SRGB_CAPABLE_ARB) != 0;
            format.slow = attribute(display, listed[i], GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
            format.descriptor = describe(display, listed[i], *visual);
            format.native = config;
            configs.push_back(std::move(config));
            formats.push_back(std::move(format));
        }
        XFree(visual);
    }
    if (listed)
        XFree(listed);
    std::unordered_map<VisualID, int> users;
    for (const auto& config : configs)
        ++users[config->visualId];
    for (const auto& config : configs)
        config->sharesVisual = users[config->visualId] > 1;
    return formats;
}

Visual* visualOf(const x11::Connection& connection, const Config& config)
{
    XVisualInfo info{};
    return findVisual(connection, config, info) ? info.visual : nullptr;
}

GLXContext createContextOf(const x11::Connection& connection, const Config& config)
{
    Display* display = connection.display();
    if (!config.sharesVisual) {
        XVisualInfo info{};
        return findVisual(connection, config, info) ? glXCreateContext(display, &info, nullptr, True) : nullptr;
    }
    GLXFBConfig chosen = fbConfigOf(connection, config);
    return chosen ? glXCreateNewContext(display, chosen, GLX_RGBA_TYPE, nullptr, True) : nullptr;
}

// Where a visual serves several formats only the config says which: this asks for the one config, which the
// library records (once per window, a few dozen bytes).
GLXFBConfig fbConfigOf(const x11::Connection& connection, const Config& config)
{
    int attributes[] = {GLX_FBCONFIG_ID, config.configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(connection.display(), connection.screen(), attributes, &count);
    if (!configs)
        return nullptr;
    GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
    XFree(configs);
    return chosen;
}

bool applyFormat(windowing::Connection& shared, windowing::WindowState& window, const windowing::Format& format)
{
    const Config& config = configOf(format);
    if (config.visualId == x11::surfaceOf(window).visualId)
        return true;
    // NOTE: X fixes a window's visual when the window is created, so a format with another visual needs a
    // new window, which takes over the handle.
    Visual* visual = visualOf(x11::x11Of(shared), config);
    return visual && x11::recreateWithVisual(window, visual, config.depth);
}

} // namespace tessera::platform::glx
