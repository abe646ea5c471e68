#include "HeadlessSurface.h"

#include "../windowing/WindowingConnection.h"
#include "../windowing/WindowingContext.h"

#include <platform/egl/EglContextAttributes.h>

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tessera::platform::headless {

namespace {

std::atomic<bool> framesKept{false};

struct Context : windowing::NativeContext {
    EGLContext context = EGL_NO_CONTEXT;
    // NOTE: an EGL surface is current on one thread at a time, where a window takes contexts of several
    // threads at once: a context that finds the window's buffer taken draws into a buffer of its own.
    EGLSurface spare = EGL_NO_SURFACE;
    int spareWidth = 0;
    int spareHeight = 0;
};

struct Config : windowing::NativeFormat {
    EGLConfig config = nullptr;
    // The buffer encodes what it is given as sRGB.
    bool sRGB = false;
};

// Said once: every GL view of the process fails, and the first failure tells why.
void reportFailure(const char* what)
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    const char* platform = std::getenv("EGL_PLATFORM");
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", unsigned(eglGetError()));
    std::string text = std::string("Cannot render headless: ") + what + " (EGL error " + code + ", EGL_PLATFORM " +
                       (platform ? "\"" + std::string(platform) + "\"" : std::string("not set")) + ").\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// One EGL display for the process, kept to its end as the GL driver's own state is. Mesa's surfaceless
// platform needs no display server; EGL_PLATFORM in the environment picks another one instead.
EGLDisplay display()
{
    static const EGLDisplay opened = [] {
        EGLDisplay display = std::getenv("EGL_PLATFORM")
                                 ? eglGetDisplay(EGL_DEFAULT_DISPLAY)
                                 : eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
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

// The API is the calling thread's: desktop OpenGL, not OpenGL ES.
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
    return (attribute(config, EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT) &&
           (attribute(config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) &&
           attribute(config, EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
}

// The off-screen buffer shows what was drawn at every swap, however many buffers the format has, so each
// configuration comes as a double-buffered and a single-buffered format. The channels lie as in a
// true-colour visual: blue lowest, alpha highest.
PIXELFORMATDESCRIPTOR describe(EGLConfig config, bool doubleBuffered)
{
    PIXELFORMATDESCRIPTOR d{};
    d.nSize = sizeof d;
    d.nVersion = 1;
    d.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffered ? PFD_DOUBLEBUFFER : 0);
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

// Plain buffers leave the colour space unnamed, as they did before there were sRGB ones.
EGLSurface createBuffer(const Surface& surface, int width, int height)
{
    EGLint attributes[] = {EGL_WIDTH, std::max(1, width), EGL_HEIGHT, std::max(1, height),
                           EGL_NONE,  EGL_NONE,           EGL_NONE};
    if (surface.sRGB) {
        attributes[4] = EGL_GL_COLORSPACE;
        attributes[5] = EGL_GL_COLORSPACE_SRGB;
    }
    return eglCreatePbufferSurface(display(), surface.config, attributes);
}

bool hasColourSpaces()
{
    const char* list = eglQueryString(display(), EGL_EXTENSIONS);
    return list && std::strstr(list, "EGL_KHR_gl_colorspace");
}

// The framebuffer calls of GL 3.0 that resolving a multisampled buffer takes.
struct Resolving {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;

    bool complete() const
    {
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
               bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer && blitFramebuffer;
    }
};

template <typename Function>
Function entryPoint(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

const Resolving& resolving()
{
    static const Resolving calls{
        entryPoint<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers"),
        entryPoint<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers"),
        entryPoint<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer"),
        entryPoint<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers"),
        entryPoint<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers"),
        entryPoint<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer"),
        entryPoint<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage"),
        entryPoint<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer"),
        entryPoint<PFNGLBLITFRAMEBUFFERPROC>("glBlitFramebuffer"),
    };
    return calls;
}

// NOTE: reading a multisampled buffer gives one sample of each pixel, where a display shows the samples
// resolved: such a buffer is resolved into one of a sample a pixel first, and GL's bindings are put back.
void readFrame(const Surface& surface, unsigned char* into)
{
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    const Resolving& gl = resolving();
    if (!sampleBuffers || !gl.complete()) {
        glReadPixels(0, 0, surface.width, surface.height, GL_RGBA, GL_UNSIGNED_BYTE, into);
        return;
    }
    GLint drawn = 0;
    GLint read = 0;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
    GLuint colour = 0;
    GLuint framebuffer = 0;
    gl.genRenderbuffers(1, &colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.renderbufferStorage(GL_RENDERBUFFER, surface.sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, surface.width, surface.height);
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    gl.framebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (scissored)
        glDisable(GL_SCISSOR_TEST);
    gl.blitFramebuffer(0, 0, surface.width, surface.height, 0, 0, surface.width, surface.height, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, surface.width, surface.height, GL_RGBA, GL_UNSIGNED_BYTE, into);
    if (scissored)
        glEnable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    gl.bindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl.deleteFramebuffers(1, &framebuffer);
    gl.deleteRenderbuffers(1, &colour);
}

void keepFrame(const Surface& surface)
{
    std::vector<unsigned char> frame(std::size_t(surface.width) * std::size_t(surface.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    readFrame(surface, frame.data());
    std::lock_guard guard(surface.frameLock);
    const_cast<Surface&>(surface).frame.swap(frame);
    const_cast<Surface&>(surface).frameWidth = surface.width;
    const_cast<Surface&>(surface).frameHeight = surface.height;
}

} // namespace

void keepFrames(bool keep)
{
    framesKept = keep;
}

bool keepsFrames()
{
    return framesKept;
}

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
        for (bool doubleBuffered : {true, false}) {
            windowing::Format format;
            format.descriptor = describe(each, doubleBuffered);
            format.samples = attribute(each, EGL_SAMPLES);
            format.slow = attribute(each, EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
            format.native = config;
            formats.push_back(std::move(format));
        }
    }
    // The same configurations once more with sRGB buffers, after the others so that their numbers stay.
    // NOTE: EGL lists the colour spaces for every configuration but has sRGB buffers only for some: each is
    // tried once with a buffer of one pixel.
    if (hasColourSpaces()) {
        std::size_t plain = formats.size();
        for (std::size_t i = 0; i < plain; ++i) {
            auto config = std::make_shared<Config>(static_cast<const Config&>(*formats[i].native));
            config->sRGB = true;
            Surface trial;
            trial.config = config->config;
            trial.sRGB = true;
            EGLSurface buffer = createBuffer(trial, 1, 1);
            if (buffer == EGL_NO_SURFACE)
                continue;
            eglDestroySurface(display(), buffer);
            windowing::Format format = formats[i];
            format.sRGB = true;
            format.native = config;
            formats.push_back(std::move(format));
        }
    }
    if (formats.empty())
        reportFailure("no EGL configuration renders desktop OpenGL off-screen");
    return formats;
}

bool applyFormat(windowing::Connection&, windowing::WindowState& window, const windowing::Format& format)
{
    Surface& surface = surfaceOf(window);
    windowing::Geometry geometry = window.currentGeometry();
    surface.config = static_cast<const Config&>(*format.native).config;
    surface.sRGB = static_cast<const Config&>(*format.native).sRGB;
    surface.width = std::max(1, geometry.width);
    surface.height = std::max(1, geometry.height);
    surface.buffer = createBuffer(surface, surface.width, surface.height);
    return surface.buffer != EGL_NO_SURFACE;
}

void resizeBuffer(windowing::WindowState& window)
{
    Surface& surface = surfaceOf(window);
    windowing::Geometry geometry = window.currentGeometry();
    int width = std::max(1, geometry.width);
    int height = std::max(1, geometry.height);
    if (surface.buffer == EGL_NO_SURFACE || (width == surface.width && height == surface.height))
        return;
    EGLSurface grown = createBuffer(surface, width, height);
    if (grown == EGL_NO_SURFACE)
        return;
    if (windowing::NativeContext* bound = windowing::contextBoundTo(window);
        bound && eglGetCurrentSurface(EGL_DRAW) == surface.buffer)
        eglMakeCurrent(display(), grown, grown, static_cast<Context*>(bound)->context);
    eglDestroySurface(display(), surface.buffer);
    surface.buffer = grown;
    surface.width = width;
    surface.height = height;
}

void destroyBuffer(windowing::WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.buffer != EGL_NO_SURFACE)
        eglDestroySurface(display(), surface.buffer);
    surface.buffer = EGL_NO_SURFACE;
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
    if (surface.buffer == EGL_NO_SURFACE || !eglSwapInterval(display(), interval))
        return false;
    // NOTE: EGL has no query of the interval; it clamps what it is given to the config's range.
    surface.swapInterval = std::clamp(interval, attribute(surface.config, EGL_MIN_SWAP_INTERVAL),
                                      attribute(surface.config, EGL_MAX_SWAP_INTERVAL));
    return true;
}

int getSwapInterval(windowing::Connection&, windowing::WindowState& window)
{
    return surfaceOf(window).swapInterval;
}

bool makeCurrent(windowing::Connection&, windowing::NativeContext& native, windowing::WindowState& window)
{
    Context& context = static_cast<Context&>(native);
    const Surface& surface = surfaceOf(window);
    if (!bindOpenGl() || surface.buffer == EGL_NO_SURFACE)
        return false;
    if (eglMakeCurrent(display(), surface.buffer, surface.buffer, context.context))
        return true;
    if (eglGetError() != EGL_BAD_ACCESS)
        return false;
    if (context.spare == EGL_NO_SURFACE || context.spareWidth != surface.width ||
        context.spareHeight != surface.height) {
        if (context.spare != EGL_NO_SURFACE)
            eglDestroySurface(display(), context.spare);
        context.spare = createBuffer(surface, surface.width, surface.height);
        context.spareWidth = surface.width;
        context.spareHeight = surface.height;
    }
    return context.spare != EGL_NO_SURFACE &&
           eglMakeCurrent(display(), context.spare, context.spare, context.context) == EGL_TRUE;
}

void releaseCurrent(windowing::Connection&)
{
    eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool swapBuffers(windowing::Connection&, windowing::WindowState& window)
{
    const Surface& surface = surfaceOf(window);
    if (surface.buffer == EGL_NO_SURFACE)
        return false;
    // The buffer is the frame: what a display would show is read from it, when asked for.
    bool drawnHere = windowing::contextBoundTo(window) && eglGetCurrentSurface(EGL_DRAW) == surface.buffer;
    if (framesKept && drawnHere)
        keepFrame(surface);
    eglSwapBuffers(display(), drawnHere ? surface.buffer : eglGetCurrentSurface(EGL_DRAW));
    return true;
}

void destroyContext(windowing::Connection&, windowing::NativeContext& native)
{
    Context& context = static_cast<Context&>(native);
    eglDestroyContext(display(), context.context);
    if (context.spare != EGL_NO_SURFACE)
        eglDestroySurface(display(), context.spare);
}

} // namespace tessera::platform::headless
