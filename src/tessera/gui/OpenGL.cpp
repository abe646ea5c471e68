/*
 * Gives a view its own OpenGL context and keeps the two in step. A format is requested first;
 * create then chooses a pixel format, makes the context, makes it current and reads back what was
 * obtained. From then on the window procedure turns paints into render calls and size changes
 * reach the render context's frame buffer. The buffer depths live in separate fields and the rest
 * in contextFormat; both hold the request before create and the obtained values after it. destroy
 * takes the context down before the view's window.
 */
#include <tessera/gui/OpenGL.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/gui/OpenGLPalette.h>
#include <tessera/gui/Window.h>

#include <platform/GlContext.h>

#include <GL/glew.h>

#include <cstdio>

namespace tessera::gui {

using namespace platform;

namespace {

// The descriptor's bit counts are single bytes, so only the low eight bits of a request get
// through: 24 stays 24, 256 becomes 0.
BYTE lowByte(std::int32_t value)
{
    return static_cast<BYTE>(value & 0xFF);
}

// The leading space lets the name follow the version directly in the failure text, and ANY adds
// nothing.
const char* nameOf(OpenGL::Profile profile)
{
    switch (profile) {
    case OpenGL::Profile::CORE:
        return " core";
    case OpenGL::Profile::COMPATIBILITY:
        return " compatibility";
    default:
        return "";
    }
}

// GL calls this with the view that setUpDebugOutput registered. A negative length means that the
// text ends at its null character.
void GLAPIENTRY deliver(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* text,
                        const void* view)
{
    OpenGL::DebugMessage message{source, type, id, severity,
                                 length >= 0 ? std::string(text, std::size_t(length)) : std::string(text)};
    static_cast<OpenGL*>(const_cast<void*>(view))->debugMessage(message);
}

// GL can hold several errors, one per call of glGetError. The limit of 16 ends the loop even when
// GL goes on reporting one, as it may without a usable context.
void clearGlErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

} // namespace

OpenGL::OpenGL(const Rectangle& frame) : View(frame)
{
}

// Removed here, not in the View part, so that the removal still destroys the OpenGL context.
OpenGL::~OpenGL()
{
    if (window)
        window->removeView(this);
}

void OpenGL::render()
{
}

void OpenGL::debugMessage(const DebugMessage& message)
{
    // Each error text is printed once per view. The type is tested first, so messages of other
    // types are not added to the set.
    if (message.type != GL_DEBUG_TYPE_ERROR || !reported.insert(message.text).second)
        return;
    std::string line = "OpenGL error: " + message.text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Refused once a context exists, because a window's pixel format can be set only once and the
// context depends on it.
bool OpenGL::requestFormat(const Format& format)
{
    if (openGLContext)
        return false;
    colourBits = format.colourBits;
    alphaBits = format.alphaBits;
    depthBits = format.depthBits;
    stencilBits = format.stencilBits;
    accumulationBits = format.accumulationBits;
    auxiliaryBuffers = format.auxiliaryBuffers;
    doubleBuffered = format.doubleBuffered;
    contextFormat = format;
    return true;
}

OpenGL::Format OpenGL::getFormat() const
{
    // The copy carries the context's properties; the buffer fields are then overwritten, since
    // setUpPixelFormat updates only the separate members.
    Format format = contextFormat;
    format.colourBits = colourBits;
    format.alphaBits = alphaBits;
    format.depthBits = depthBits;
    format.stencilBits = stencilBits;
    format.accumulationBits = accumulationBits;
    format.auxiliaryBuffers = auxiliaryBuffers;
    format.doubleBuffered = doubleBuffered;
    return format;
}

// The order matters: the window and device context must exist before the pixel format is set, the
// format before the context is made, and the context must be current before any GL call. A false
// result leaves the reason in failure where fail was called.
bool OpenGL::create()
{
    failure = String();
    View::create();
    setWindowLongPtr(handleOfView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OpenGL::openGLProcedure));
    if (!setUpPixelFormat())
        return false;
    openGLContext = createOpenGLContext();
    if (!openGLContext)
        return false;
    makeCurrent(deviceContext, openGLContext);
    setViewport();
    // Looked up only now, because it belongs to the GL context current on this thread.
    renderContext = graphics3d::Context::current();
    if (!renderContext)
        return fail("The OpenGL context has no render context.");
    readObtained();
    return true;
}

// Returns false so that a caller can store the reason and leave in one statement.
bool OpenGL::fail(const char* reason)
{
    failure = String(reason);
    return false;
}

// A minor version, sample count, sRGB or swap interval alone does not count here: samples and sRGB
// belong to the pixel format, and the swap interval is set afterwards.
bool OpenGL::asksForContext() const
{
    const Format& f = contextFormat;
    return f.majorVersion > 0 || f.profile != Profile::ANY || f.forwardCompatible || f.debug || f.shareWith;
}

// The legacy context unless the format asks for more.
HGLRC OpenGL::createOpenGLContext()
{
    const Format& f = contextFormat;
    if (!asksForContext()) {
        HGLRC made = createContext(deviceContext);
        if (!made)
            fail("The display refuses an OpenGL context for the view's pixel format.");
        return made;
    }
    GlContextRequest request;
    request.majorVersion = f.majorVersion;
    request.minorVersion = f.minorVersion;
    request.profile = f.profile;
    request.forwardCompatible = f.forwardCompatible;
    request.debug = f.debug;
    if (f.shareWith) {
        // Sharing needs a live context on the other view, so that view has to be created before
        // this one.
        request.share = f.shareWith->getOpenGLContext();
        if (!request.share) {
            fail("The view to share OpenGL objects with has no OpenGL context: create it first.");
            return nullptr;
        }
    }
    HGLRC made = createContextWith(deviceContext, request);
    if (!made) {
        char text[256];
        std::snprintf(text, sizeof text, "The display cannot make an OpenGL %d.%d%s%s%s context%s.",
                      int(f.majorVersion), int(f.minorVersion), nameOf(f.profile),
                      f.forwardCompatible ? " forward-compatible" : "", f.debug ? " debug" : "",
                      f.shareWith ? " sharing objects with the given view's" : "");
        fail(text);
    }
    return made;
}

// What GL and the pixel format gave; the debug output, sRGB encoding and swap interval are set up first
// where the format asks for them.
void OpenGL::readObtained()
{
    Format& f = contextFormat;
    int major = 0;
    int minor = 0;
    // Reads the leading numbers only: "4.6.0 ..." gives 4 and 6. Without a readable version both
    // stay 0 and the queries below that need version 3 are skipped.
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        std::sscanf(version, "%d.%d", &major, &minor);
    f.majorVersion = major;
    f.minorVersion = minor;
    f.profile = Profile::COMPATIBILITY;
    GLint flags = 0;
    // Context flags exist from OpenGL 3.0 and the profile mask from 3.2; an older context would
    // answer with an error, so the defaults stand there.
    if (major >= 3)
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (major > 3 || (major == 3 && minor >= 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        if (mask & GL_CONTEXT_CORE_PROFILE_BIT)
            f.profile = Profile::CORE;
    }
    f.forwardCompatible = (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0;
    f.debug = (flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0;
    if (f.debug)
        setUpDebugOutput();
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    f.samples = samples;
    // Linear stands when the query function is missing, so sRGB is then reported as not obtained.
    GLint encoding = GL_LINEAR;
    if (glGetFramebufferAttachmentParameteriv) {
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
    }
    if (f.sRGB && encoding == GL_SRGB)
        glEnable(GL_FRAMEBUFFER_SRGB);
    // True only when the buffer is sRGB-encoded and GL converts on writing; either alone does not
    // give sRGB output.
    f.sRGB = encoding == GL_SRGB && glIsEnabled(GL_FRAMEBUFFER_SRGB);
    // A negative interval leaves the system's setting alone; the value in force is read back
    // either way.
    if (f.swapInterval >= 0)
        setSwapInterval(f.swapInterval);
    f.swapInterval = getSwapInterval();
    // A query the context does not know leaves an error that is not the application's.
    clearGlErrors();
}

// Synchronous, so that a message arrives during the call that caused it.
void OpenGL::setUpDebugOutput()
{
    if (glDebugMessageCallback) {
        glDebugMessageCallback(&deliver, this);
        // Only the core entry point has this switch; the ARB extension delivers messages without
        // it.
        glEnable(GL_DEBUG_OUTPUT);
    } else if (glDebugMessageCallbackARB) {
        glDebugMessageCallbackARB(&deliver, this);
    } else {
        return;
    }
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
}

bool OpenGL::setUpPixelFormat()
{
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof request;
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (doubleBuffered ? PFD_DOUBLEBUFFER : 0);
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = lowByte(colourBits);
    request.cAlphaBits = lowByte(alphaBits);
    request.cAccumBits = lowByte(accumulationBits);
    request.cDepthBits = lowByte(depthBits);
    request.cStencilBits = lowByte(stencilBits);
    request.cAuxBuffers = lowByte(auxiliaryBuffers);
    request.iLayerType = PFD_MAIN_PLANE;
    PixelFormatExtras extras;
    extras.samples = contextFormat.samples;
    extras.sRGB = contextFormat.sRGB ? TRUE : FALSE;
    // The descriptor has no field for samples or sRGB, so a request with either goes through the
    // chooser that takes the extras.
    bool plain = extras.samples == 0 && !extras.sRGB;
    int format =
        plain ? choosePixelFormat(deviceContext, &request) : choosePixelFormatWith(deviceContext, &request, extras);
    if (!format) {
        char samples[32] = "";
        if (extras.samples)
            std::snprintf(samples, sizeof samples, ", %d samples", extras.samples);
        char text[256];
        std::snprintf(text, sizeof text,
                      "No pixel format of the display has %d colour, %d alpha, %d depth, %d stencil and %d "
                      "accumulation bits, %d auxiliary buffers%s%s.",
                      int(colourBits), int(alphaBits), int(depthBits), int(stencilBits), int(accumulationBits),
                      int(auxiliaryBuffers), samples, extras.sRGB ? ", sRGB" : "");
        return fail(text);
    }
    if (!setPixelFormat(deviceContext, format, &request))
        return fail("The view's window does not take the chosen pixel format.");
    // The chosen format may differ from the request, for example 24 depth bits where 16 were
    // asked, so the fields are refilled from it. doubleBuffered matters most: readObtained and
    // onPaint act on it.
    PIXELFORMATDESCRIPTOR chosen{};
    describePixelFormat(deviceContext, format, sizeof chosen, &chosen);
    colourBits = chosen.cColorBits;
    alphaBits = chosen.cAlphaBits;
    accumulationBits = chosen.cAccumBits;
    depthBits = chosen.cDepthBits;
    stencilBits = chosen.cStencilBits;
    auxiliaryBuffers = chosen.cAuxBuffers;
    doubleBuffered = (chosen.dwFlags & PFD_DOUBLEBUFFER) != 0;
    if (needsPalette(chosen))
        setUpPalette(chosen);
    return true;
}

// Used for formats that show colours through a palette. The system's present entries go into
// makePalette along with the format; if no palette is made, palette stays null and onPalette does
// nothing.
void OpenGL::setUpPalette(const PIXELFORMATDESCRIPTOR& format)
{
    PALETTEENTRY system[256]{};
    UINT count = getSystemPaletteEntries(deviceContext, 0, 256, system);
    LOGPALETTE entries = makePalette(format, system, count);
    palette = createPalette(&entries);
    if (palette) {
        selectPalette(deviceContext, palette, FALSE);
        realizePalette(deviceContext);
    }
}

// The viewport covers the bounds as the window transform maps them.
void OpenGL::setViewport()
{
    Size pixels = getPixelSize();
    glViewport(0, 0, static_cast<GLsizei>(pixels.width), static_cast<GLsizei>(pixels.height));
}

// Reports the size the render context works with once there is one, and the view's pixel size
// until then.
Size OpenGL::getFramebufferSize() const
{
    if (renderContext)
        return Size{static_cast<float>(renderContext->frameBuffer.width),
                    static_cast<float>(renderContext->frameBuffer.height)};
    return getPixelSize();
}

bool OpenGL::destroy()
{
    if (openGLContext) {
        // Released from this thread before deletion, and only if it is this view's, so that
        // another view's current context stays in place.
        if (getCurrentContext() == openGLContext)
            makeCurrent(nullptr, nullptr);
        // The render context must not outlive its GL context in the chain: a later GL context could get
        // the same handle.
        graphics3d::Context::forget(openGLContext);
        deleteContext(openGLContext);
        openGLContext = nullptr;
        // Cleared along with the context, so a later paint or resize finds no render context and
        // does no GL work.
        renderContext = nullptr;
    }
    if (palette) {
        deletePalette(palette);
        palette = nullptr;
    }
    View::destroy();
    return true;
}

bool OpenGL::resized(const Size&)
{
    // Nothing to adjust before create succeeds; create sets the first viewport itself.
    if (!renderContext)
        return true;
    Size pixels = getPixelSize();
    std::int32_t w = static_cast<std::int32_t>(pixels.width);
    std::int32_t h = static_cast<std::int32_t>(pixels.height);
    // The recorded size and the GL viewport must change together, since getFramebufferSize reports
    // the recorded one.
    renderContext->frameBuffer.resize(w, h);
    // Another view's context may be current on this thread.
    if (getCurrentContext() != openGLContext)
        renderContext->makeCurrent();
    glViewport(0, 0, w, h);
    return true;
}

LRESULT OpenGL::openGLProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages can arrive for a handle that no OpenGL view answers to; these get the ordinary view
    // handling.
    auto* view = dynamic_cast<OpenGL*>(fromHandle(window));
    if (!view)
        return viewProcedure(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        return view->onPaint(window);
    case WM_QUERYNEWPALETTE:
        return view->onPalette();
    case WM_PALETTECHANGED:
        // wParam names the window that changed the palette. Answering its own change would realize
        // the palette again and set off the same message without end.
        if (reinterpret_cast<HWND>(wParam) != window)
            return view->onPalette();
        return viewProcedure(window, message, wParam, lParam);
    default:
        return viewProcedure(window, message, wParam, lParam);
    }
}

// A paint always validates. It renders only once its context is current: while another thread holds
// the context, the drawing would go to no context or to another view's, and the state caches would no
// longer say what GL holds.
LRESULT OpenGL::onPaint(HWND window)
{
    // Done even when nothing is drawn: an area left invalid would make the system send WM_PAINT
    // again and again.
    validateRect(window, nullptr);
    if (renderContext && renderContext->makeCurrent()) {
        render();
        // A single-buffered format has nothing to swap: its drawing only needs to reach the window.
        if (!doubleBuffered)
            glFlush();
        swapBuffers(deviceContext);
    }
    return 0;
}

LRESULT OpenGL::onPalette()
{
    if (!palette)
        return 0;
    // Resets the palette so that the next realization maps its colours afresh onto the system
    // palette, which another window may have changed.
    unrealizeObject(palette);
    selectPalette(context.deviceContext, palette, FALSE);
    realizePalette(context.deviceContext);
    // Nonzero tells the system that a palette was realized; the 0 above says that the view has
    // none.
    return 1;
}

} // namespace tessera::gui
