#pragma once

#include <tessera/gui/View.h>

#include <platform/DeviceContext.h>
#include <platform/GlContext.h>
#include <platform/PixelFormat.h>

#include <cstdint>
#include <set>
#include <string>

namespace tessera::graphics3d {
class Context;
}

namespace tessera::gui {

// The view that renders with OpenGL. Creating it gives its child window a pixel format and an OpenGL
// context, current on the window's looper thread, with that thread's render context; every paint makes
// the context current, calls render and swaps the buffers.
//
// The format may also ask for a context of a GL version and profile, with debug output, sharing its
// objects with another view's context, multisampled, with an sRGB framebuffer and a swap interval; after
// create, getFormat() tells what GL and the pixel format gave. A request the display cannot meet makes
// create answer false with getFailure() saying why; the view can then be created again with another one.
//
// Sizes: the frame and bounds are in the window's units, like every view's; the framebuffer, the viewport
// set on create and resize and everything GL draws are in pixels (getFramebufferSize), scale times as many.
//
// In a core-profile context the framework's fixed-pipeline classes (fixed shaders, matrix and light
// stacks, colour materials, the canvas) throw UnsupportedFeatureException; buffers, meshes drawn with
// GLSL programs, textures and the mode stack work. The guide's table says which class works where.
//
// Threads: as View; the OpenGL context is current on the looper thread only. Debug messages arrive there,
// during the GL call that caused them.
class OpenGL : public View {
    TESSERA_CLASS(View, "OpenGL")

public:
    // The GL profile a format asks for or a context has: ANY, CORE or COMPATIBILITY.
    using Profile = platform::GlProfile;

    // The pixel format of the view's child window and what its context is to be: what it asks for before
    // create, what it got after. The default asks for 32 colour bits, double buffered, and nothing else:
    // no depth buffer, and the display's legacy context (compatibility, of the version the display has).
    struct Format {
        std::int32_t colourBits = 32;      // red, green and blue bits together
        std::int32_t alphaBits = 0;        // alpha bits
        std::int32_t depthBits = 0;        // depth buffer bits; 0 is no depth buffer
        std::int32_t stencilBits = 0;      // stencil buffer bits
        std::int32_t accumulationBits = 0; // accumulation buffer bits
        std::int32_t auxiliaryBuffers = 0; // auxiliary buffers
        bool doubleBuffered = true;        // a back buffer that the paint swaps
        // The lowest GL version, major.minor; 0.0 takes the legacy context. After create: the version GL
        // reports.
        std::int32_t majorVersion = 0;
        std::int32_t minorVersion = 0; // the minor part of that version
        // ANY takes what the display gives; after create: CORE or COMPATIBILITY.
        Profile profile = Profile::ANY;
        bool forwardCompatible = false; // without what the version deprecates
        bool debug = false;             // GL's messages reach debugMessage
        std::int32_t samples = 0;       // at least this many samples per pixel (multisampling); 0 for none
        bool sRGB = false;              // an sRGB framebuffer, with GL_FRAMEBUFFER_SRGB enabled
        // Display refreshes a swap waits for; -1 leaves the display's own. After create: the interval
        // read back (GLX_SWAP_INTERVAL_EXT, wglGetSwapIntervalEXT), -1 when the display cannot set or tell
        // it. EGL has no query: there it is the interval asked for, clamped to the config's range as EGL
        // clamps it (the surface's initial interval when none was asked).
        std::int32_t swapInterval = -1;
        // A view, of this window or another, whose context's objects (textures, buffers, programs) this
        // one shares; it must have its context first, and keep it while this view is created. Not retained.
        OpenGL* shareWith = nullptr;
    };

    // One message of GL's debug output; the numbers are GL's (GL_DEBUG_SOURCE_*, GL_DEBUG_TYPE_*,
    // GL_DEBUG_SEVERITY_*).
    struct DebugMessage {
        std::uint32_t source = 0;   // what sent it: GL_DEBUG_SOURCE_API, ..._SHADER_COMPILER, ...
        std::uint32_t type = 0;     // GL_DEBUG_TYPE_ERROR, ..._PERFORMANCE, ...
        std::uint32_t id = 0;       // the driver's number of the message
        std::uint32_t severity = 0; // GL_DEBUG_SEVERITY_HIGH, ..._MEDIUM, ..._LOW, ..._NOTIFICATION
        std::string text;           // the message
    };

    // A view at frame asking for the default format; count 1.
    explicit OpenGL(const Rectangle& frame);
    // Leaves its window, which destroys the GL context.
    ~OpenGL() override;

    // The child window, its pixel format, the GL context (current afterwards) and the render context;
    // false when no pixel format fits. Subclasses call it first, then make their GL resources.
    bool create() override;
    // Deletes the GL context and the child window. Subclasses release their GL resources first.
    bool destroy() override;
    // Resizes the frame buffer and the viewport to the view.
    bool resized(const Size& size) override;
    // Draws one frame with the render context current; does nothing by default.
    virtual void render();
    // A message of a debug context's GL, on the looper thread during the call that caused it. By default
    // errors (GL_DEBUG_TYPE_ERROR) go to standard error, each distinct text once.
    virtual void debugMessage(const DebugMessage& message);

    // Asks for a pixel format, for example `view->requestFormat({.colourBits = 24, .depthBits = 24})`.
    // It is chosen when the view is created; false, and nothing changes, once the view has its GL context.
    bool requestFormat(const Format& format);
    // The requested values before create, the chosen format's and context's after it.
    Format getFormat() const;
    // Why the last create failed; empty after a successful one.
    const String& getFailure() const { return failure; }

    // The framebuffer's width and height in pixels: the render context's frame buffer after create, the
    // view's pixel size before.
    Size getFramebufferSize() const;
    // The render context of the view's GL context (its state caches), or null before create.
    graphics3d::Context* getRenderContext() const { return renderContext; }
    // The GL context, or null.
    platform::HGLRC getOpenGLContext() const { return openGLContext; }
    // Colour bits: requested before create, chosen after.
    std::int32_t getColourBits() const { return colourBits; }
    // Alpha bits: requested before create, chosen after.
    std::int32_t getAlphaBits() const { return alphaBits; }
    // Stencil bits: requested before create, chosen after.
    std::int32_t getStencilBits() const { return stencilBits; }
    // Accumulation bits: requested before create, chosen after.
    std::int32_t getAccumulationBits() const { return accumulationBits; }
    // Depth bits: requested before create, chosen after; 0 by default.
    std::int32_t getDepthBits() const { return depthBits; }
    // Auxiliary buffers: requested before create, chosen after.
    std::int32_t getAuxiliaryBuffers() const { return auxiliaryBuffers; }

protected:
    graphics3d::Context* renderContext = nullptr; // the render context of the GL context; not owned
    // The format values: requested before create, the chosen format's afterwards.
    std::int32_t colourBits = 32;
    std::int32_t alphaBits = 0;              // alpha bits, requested or chosen
    std::int32_t stencilBits = 0;            // stencil bits, requested or chosen
    std::int32_t accumulationBits = 0;       // accumulation bits, requested or chosen
    std::int32_t depthBits = 0;              // depth bits, requested or chosen
    std::int32_t auxiliaryBuffers = 0;       // auxiliary buffers, requested or chosen
    platform::HGLRC openGLContext = nullptr; // the GL context, from create to destroy
    platform::HPALETTE palette = nullptr;    // the palette on palette displays
    bool doubleBuffered = true;              // double buffering, requested or chosen

private:
    static platform::LRESULT openGLProcedure(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
    platform::LRESULT onPaint(platform::HWND window);
    platform::LRESULT onPalette();
    bool setUpPixelFormat();
    bool fail(const char* reason);
    platform::HGLRC createOpenGLContext();
    void readObtained();
    void setUpDebugOutput();
    bool asksForContext() const;
    void setUpPalette(const platform::PIXELFORMATDESCRIPTOR& format);
    void setViewport();

    // The context's part of the format (version to share view), requested or obtained.
    Format contextFormat;
    String failure;                 // why the last create failed
    std::set<std::string> reported; // error texts the default debugMessage wrote
};

} // namespace tessera::gui
