#include "MainView.h"

#include "FrameCapture.h"
#include "Gui.h"
#include "HelpOverlay.h"
#include "Scene.h"
#include "Wire.h"

#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>

#include <tessera/freetype/Font.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/FrameBuffer.h>
#include <tessera/gui/Window.h>

#include <platform/Messages.h>
#include <platform/Window.h>

#include <GL/glew.h>

namespace tessera::demo {

namespace {

constexpr std::int32_t COLOUR_BITS = 24;
constexpr std::int32_t ALPHA_BITS = 8;
constexpr std::int32_t DEPTH_BITS = 24;
constexpr std::int32_t STENCIL_BITS = 8;

} // namespace

MainView::MainView(const gui::Rectangle& frame) : OpenGL(frame)
{
    colourBits = COLOUR_BITS;
    alphaBits = ALPHA_BITS;
    depthBits = DEPTH_BITS;
    stencilBits = STENCIL_BITS;
}

MainView::~MainView()
{
    Gui::discardPreloadedFont();
    if (gui)
        gui->release();
}

bool MainView::create()
{
    // The camera control's font is built while GL is set up.
    Gui::preloadFont();
    OpenGL::create();
    // Without a pixel format there is no GL context and nothing to set up.
    sceneContext = graphics3d::Context::current();
    if (!sceneContext)
        return false;
    frameBuffer = &sceneContext->frameBuffer;
    modeStack = &sceneContext->modeStack;
    matrixStack = &sceneContext->matrixStack;

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The bounds are in the window's units, the viewport in the framebuffer's pixels.
    const gui::Rectangle& bounds = getBounds();
    const float unit = getPixelsPerUnit();
    const int x = gui::toPixels(bounds.x, unit);
    const int y = gui::toPixels(bounds.y, unit);
    const int w = gui::toPixels(bounds.width, unit);
    const int h = gui::toPixels(bounds.height, unit);
    glViewport(x, frameBuffer->height - y - h, w, h);

    gui = new Gui(sceneContext);
    gui->setCursorView(this);
    gui->enableInput();
    // Keys go to the window's focus view; the overlay's text is set in the camera control's font.
    if (window)
        window->setFocusView(this);
    overlay = std::make_unique<HelpOverlay>(gui->getFont() ? gui->getFont()->getDescriptor().family : String());
    overlay->preload();
    try {
        return setUpScene();
    } catch (...) {
        // A scene that cannot be set up ends the program: the overlay's font thread is joined first.
        overlay.reset();
        throw;
    }
}

bool MainView::destroy()
{
    Gui::discardPreloadedFont();
    tearDownScene();
    overlay.reset();
    if (gui) {
        gui->release();
        gui = nullptr;
    }
    return OpenGL::destroy();
}

void MainView::render()
{
    if (!gui || (frameLimit && framesDrawn >= frameLimit))
        return;
    if (frameLimit && framesDrawn == 0)
        setWireFrameStep(20);
    renderScene(gui->getViewMatrix());
    if (overlay) {
        // Counted frames are film time, 20 ms each, whatever the clock does: the hint fades with them.
        const HelpOverlay::Clock::time_point now =
            frameLimit ? HelpOverlay::Clock::time_point{} + std::chrono::milliseconds(20) * framesDrawn
                       : HelpOverlay::Clock::now();
        overlay->countFrame(now);
        // Laid out in the window's units, so that its text is as large to the eye at every scale.
        overlay->draw(int(float(frameBuffer->width) / getPixelsPerUnit()),
                      int(float(frameBuffer->height) / getPixelsPerUnit()), {helpShown, isScenePaused()}, now);
    }
    if (capture)
        capture->grab(frameBuffer->width, frameBuffer->height);
    if (frameLimit && ++framesDrawn == frameLimit)
        application::post(application::Application::getApplication(), application::APPLICATION_QUIT);
}

bool MainView::keyDown(int key)
{
    switch (key) {
    case platform::VK_ESCAPE:
    case 'Q':
        if (window)
            window->closeRequested();
        return true;
    case platform::VK_SPACE:
        setScenePaused(!isScenePaused());
        break;
    case 'W':
        setWireShown(!isWireShown());
        break;
    case 'H':
    case platform::VK_F1:
        helpShown = !helpShown;
        break;
    case 'R':
        if (gui)
            gui->resetCamera();
        break;
    case 'F':
        // The flag flips only when the switch succeeded, so a failed attempt leaves it as it was.
        if (window && platform::setFullScreen(window->getHandle(), !fullScreen))
            fullScreen = !fullScreen;
        break;
    default:
        return OpenGL::keyDown(key);
    }
    invalidate();
    return true;
}

bool MainView::mouseWheel(float distance, std::uint32_t mouse)
{
    return gui ? gui->mouseWheel(distance, mouse) : OpenGL::mouseWheel(distance, mouse);
}

bool MainView::setUpScene()
{
    return demo::setUpScene(gui->getViewMatrix());
}

bool MainView::tearDownScene()
{
    // Without demo:: this would call itself without end.
    return demo::tearDownScene();
}

} // namespace tessera::demo
