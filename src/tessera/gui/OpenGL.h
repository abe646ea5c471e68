#pragma once

#include <tessera/gui/View.h>

#include <platform/DeviceContext.h>
#include <platform/PixelFormat.h>

#include <cstdint>

namespace tessera::graphics3d {
class Context;
}

namespace tessera::gui {

// The view that renders with OpenGL. Creating it gives its child window a pixel format and an OpenGL
// context, current on the window's looper thread, with that thread's render context; every paint makes
// the context current, calls render and swaps the buffers.
//
// Threads: as View; the OpenGL context is current on the looper thread only.
class OpenGL : public View {
    TESSERA_CLASS(View, "OpenGL")

public:
    // The pixel format of the view's child window: what it asks for before create, what it got after.
    // The default asks for 32 colour bits, double buffered, and nothing else: no depth buffer.
    struct Format {
        std::int32_t colourBits = 32;
        std::int32_t alphaBits = 0;
        std::int32_t depthBits = 0;
        std::int32_t stencilBits = 0;
        std::int32_t accumulationBits = 0;
        std::int32_t auxiliaryBuffers = 0;
        bool doubleBuffered = true;
    };

    explicit OpenGL(const Rectangle& frame);
    ~OpenGL() override;

    bool create() override;
    bool destroy() override;
    bool resized(const Size& size) override;
    // Draws one frame with the render context current; does nothing by default.
    virtual void render();

    // Asks for a pixel format, for example `view->requestFormat({.colourBits = 24, .depthBits = 24})`.
    // It is chosen when the view is created; false, and nothing changes, once the view has its GL context.
    bool requestFormat(const Format& format);
    // The requested values before create, the chosen format's after it.
    Format getFormat() const;

    graphics3d::Context* getRenderContext() const { return renderContext; }
    platform::HGLRC getOpenGLContext() const { return openGLContext; }
    std::int32_t getColourBits() const { return colourBits; }
    std::int32_t getAlphaBits() const { return alphaBits; }
    std::int32_t getStencilBits() const { return stencilBits; }
    std::int32_t getAccumulationBits() const { return accumulationBits; }
    std::int32_t getDepthBits() const { return depthBits; }
    std::int32_t getAuxiliaryBuffers() const { return auxiliaryBuffers; }

protected:
    graphics3d::Context* renderContext = nullptr;
    // Requested before create, the chosen format's afterwards.
    std::int32_t colourBits = 32;
    std::int32_t alphaBits = 0;
    std::int32_t stencilBits = 0;
    std::int32_t accumulationBits = 0;
    std::int32_t depthBits = 0;
    std::int32_t auxiliaryBuffers = 0;
    platform::HGLRC openGLContext = nullptr;
    platform::HPALETTE palette = nullptr;
    // Requested before create, the chosen format's afterwards.
    bool doubleBuffered = true;

private:
    static platform::LRESULT openGLProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
    platform::LRESULT onPaint(platform::HWND window);
    platform::LRESULT onPalette();
    bool setUpPixelFormat();
    void setUpPalette(const platform::PIXELFORMATDESCRIPTOR& format);
    void setViewport();
};

} // namespace tessera::gui
