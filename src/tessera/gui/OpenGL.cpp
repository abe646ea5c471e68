#include <tessera/gui/OpenGL.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/gui/OpenGLPalette.h>
#include <tessera/gui/Window.h>

#include <platform/GlContext.h>

#include <GL/glew.h>

namespace tessera::gui {

using namespace platform;

namespace {

BYTE lowByte(std::int32_t value)
{
    return static_cast<BYTE>(value & 0xFF);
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
    return true;
}

OpenGL::Format OpenGL::getFormat() const
{
    return Format{colourBits, alphaBits, depthBits, stencilBits, accumulationBits, auxiliaryBuffers, doubleBuffered};
}

bool OpenGL::create()
{
    View::create();
    setWindowLongPtr(handleOfView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OpenGL::openGLProcedure));
    if (!setUpPixelFormat())
        return false;
    openGLContext = createContext(deviceContext);
    makeCurrent(deviceContext, openGLContext);
    setViewport();
    renderContext = graphics3d::Context::current();
    return renderContext != nullptr;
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
    int format = choosePixelFormat(deviceContext, &request);
    if (!format || !setPixelFormat(deviceContext, format, &request))
        return false;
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
    const graphics::Transform<float>& t = windowTransform;
    glViewport(0, 0, static_cast<GLsizei>(bounds.width * t.m00 + bounds.height * t.m01),
               static_cast<GLsizei>(bounds.width * t.m10 + bounds.height * t.m11));
}

bool OpenGL::destroy()
{
    if (openGLContext) {
        if (getCurrentContext() == openGLContext)
            makeCurrent(nullptr, nullptr);
        // The render context must not outlive its GL context in the chain: a later GL context could get
        // the same handle.
        graphics3d::Context::forget(openGLContext);
        deleteContext(openGLContext);
        openGLContext = nullptr;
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
    if (!renderContext)
        return true;
    const graphics::Transform<float>& t = windowTransform;
    std::int32_t w = static_cast<std::int32_t>(bounds.width * t.m00 + bounds.height * t.m01);
    std::int32_t h = static_cast<std::int32_t>(bounds.width * t.m10 + bounds.height * t.m11);
    renderContext->frameBuffer.resize(w, h);
    // Another view's context may be current on this thread.
    if (getCurrentContext() != openGLContext)
        renderContext->makeCurrent();
    glViewport(0, 0, w, h);
    return true;
}

LRESULT OpenGL::openGLProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* view = dynamic_cast<OpenGL*>(fromHandle(window));
    if (!view)
        return viewProcedure(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        return view->onPaint(window);
    case WM_QUERYNEWPALETTE:
        return view->onPalette();
    case WM_PALETTECHANGED:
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
    unrealizeObject(palette);
    selectPalette(context.deviceContext, palette, FALSE);
    realizePalette(context.deviceContext);
    return 1;
}

} // namespace tessera::gui
