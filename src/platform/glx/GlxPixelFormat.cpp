#include "GlxPixelFormat.h"

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"

#include <X11/Xutil.h>

#include <bit>
#include <climits>
#include <memory>
#include <unordered_map>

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

// NOTE: the system's GLX library records, for every config handle a display hands out, which driver it
// belongs to, in a process-wide table that closing the display does not clear (about 70 bytes a config,
// 840 configs under Xvfb: some 60 KB for every connection that asks for the list). Window threads open and
// close a connection per window, so the list is asked for once, here, and each window's connection makes
// its context from the format's visual, which that library does not record.
//
// The GL driver is loaded for each display connection and unloaded when the last one closes, so without a
// connection that stays the driver (and its code generator) would also be loaded again for every window.
// The connection that asks for the list therefore stays open for the process.
FormatTable load()
{
    FormatTable table;
    // Opened as every connection is, so that losing the server here ends the process as it does there.
    Display* display = x11::Connection::openDisplay();
    if (!display)
        return table;
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, DefaultScreen(display), &count);
    for (int i = 0; i < count; ++i) {
        if (!isUsable(display, configs[i]))
            continue;
        XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
        if (!visual)
            continue;
        if (visual->c_class == TrueColor) {
            Format format;
            format.configId = attribute(display, configs[i], GLX_FBCONFIG_ID);
            format.visualId = visual->visualid;
            format.depth = visual->depth;
            format.samples = attribute(display, configs[i], GLX_SAMPLES);
            format.slow = attribute(display, configs[i], GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
            format.descriptor = describe(display, configs[i], *visual);
            table.formats.push_back(format);
        }
        XFree(visual);
    }
    if (configs)
        XFree(configs);
    std::unordered_map<VisualID, int> users;
    for (const Format& format : table.formats)
        ++users[format.visualId];
    for (Format& format : table.formats)
        format.sharesVisual = users[format.visualId] > 1;
    return table;
}

bool meetsMinimums(const PIXELFORMATDESCRIPTOR& d, const PIXELFORMATDESCRIPTOR& request)
{
    bool wantsDouble = request.dwFlags & PFD_DOUBLEBUFFER;
    bool wantsStereo = request.dwFlags & PFD_STEREO;
    return (!wantsDouble || (d.dwFlags & PFD_DOUBLEBUFFER)) && (!wantsStereo || (d.dwFlags & PFD_STEREO)) &&
           d.cAlphaBits >= request.cAlphaBits && d.cDepthBits >= request.cDepthBits &&
           d.cStencilBits >= request.cStencilBits && d.cAccumBits >= request.cAccumBits &&
           d.cAuxBuffers >= request.cAuxBuffers;
}

// Lower is better: colour bits as close as possible (a shortfall weighs much more than an excess), then as
// little of everything else beyond the request as there is.
int distance(const Format& format, const PIXELFORMATDESCRIPTOR& request)
{
    const PIXELFORMATDESCRIPTOR& d = format.descriptor;
    int score = d.cColorBits >= request.cColorBits ? (d.cColorBits - request.cColorBits) * 4
                                                   : (request.cColorBits - d.cColorBits) * 64;
    score += (d.cAlphaBits - request.cAlphaBits) + (d.cDepthBits - request.cDepthBits) +
             (d.cStencilBits - request.cStencilBits) + (d.cAccumBits - request.cAccumBits) +
             (d.cAuxBuffers - request.cAuxBuffers) * 8;
    if (!(request.dwFlags & PFD_DOUBLEBUFFER) && (d.dwFlags & PFD_DOUBLEBUFFER))
        score += 16;
    if (!(request.dwFlags & PFD_STEREO) && (d.dwFlags & PFD_STEREO))
        score += 1024;
    score += format.samples * 64;
    if (format.slow)
        score += 4096;
    return score;
}

struct Target {
    x11::WindowPointer window;
    std::shared_ptr<x11::Connection> connection;
};

Target targetOf(HDC deviceContext)
{
    x11::WindowPointer window = x11::findWindow(deviceContext);
    if (!window || window->destroyed)
        return {};
    std::shared_ptr<x11::Connection> connection = window->connection.lock();
    if (!connection)
        return {};
    return {window, connection};
}

} // namespace

const FormatTable& formats()
{
    static const FormatTable table = load();
    return table;
}

namespace {

// The format's visual on the connection's screen, copied out of the list Xlib hands back.
bool findVisual(const x11::Connection& connection, const Format& format, XVisualInfo& info)
{
    XVisualInfo pattern{};
    pattern.visualid = format.visualId;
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

Visual* visualOf(const x11::Connection& connection, const Format& format)
{
    XVisualInfo info{};
    return findVisual(connection, format, info) ? info.visual : nullptr;
}

GLXContext createContextOf(const x11::Connection& connection, const Format& format)
{
    Display* display = connection.display();
    if (!format.sharesVisual) {
        XVisualInfo info{};
        return findVisual(connection, format, info) ? glXCreateContext(display, &info, nullptr, True) : nullptr;
    }
    // Where a visual serves several formats only the config says which: this asks for the one config,
    // which the library records (once per window, a few dozen bytes).
    int attributes[] = {GLX_FBCONFIG_ID, format.configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, connection.screen(), attributes, &count);
    if (!configs)
        return nullptr;
    GLXContext context = count > 0 ? glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True) : nullptr;
    XFree(configs);
    return context;
}

} // namespace tessera::platform::glx

namespace tessera::platform {

using namespace glx;

int choosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request)
{
    Target target = targetOf(deviceContext);
    if (!target.window || !request || request->iPixelType != PFD_TYPE_RGBA)
        return 0;
    const FormatTable& table = formats();
    int best = 0;
    int bestDistance = INT_MAX;
    for (std::size_t i = 0; i < table.formats.size(); ++i) {
        const Format& format = table.formats[i];
        if (!meetsMinimums(format.descriptor, *request))
            continue;
        int score = distance(format, *request);
        if (score < bestDistance) {
            bestDistance = score;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

BOOL setPixelFormat(HDC deviceContext, int number, const PIXELFORMATDESCRIPTOR*)
{
    Target target = targetOf(deviceContext);
    if (!target.window || target.window->owner != currentThreadId())
        return FALSE;
    const Format* format = formats().find(number);
    if (!format)
        return FALSE;
    if (target.window->pixelFormat)
        return target.window->pixelFormat == number ? TRUE : FALSE;
    // NOTE: X fixes a window's visual when the window is created, so a format with another visual needs a
    // new window, which takes over the handle.
    if (format->visualId != target.window->visualId) {
        Visual* visual = visualOf(*target.connection, *format);
        if (!visual || !x11::recreateWithVisual(*target.window, visual, format->depth))
            return FALSE;
    }
    target.window->pixelFormat = number;
    return TRUE;
}

int describePixelFormat(HDC deviceContext, int number, UINT size, PIXELFORMATDESCRIPTOR* descriptor)
{
    Target target = targetOf(deviceContext);
    if (!target.window)
        return 0;
    const FormatTable& table = formats();
    if (descriptor) {
        const Format* format = table.find(number);
        if (!format || size < sizeof(PIXELFORMATDESCRIPTOR))
            return 0;
        *descriptor = format->descriptor;
    }
    return static_cast<int>(table.formats.size());
}

int getPixelFormat(HDC deviceContext)
{
    Target target = targetOf(deviceContext);
    return target.window ? target.window->pixelFormat : 0;
}

} // namespace tessera::platform
