#include "MainView.h"

#include "Gui.h"
#include "Scene.h"

#include <tessera/graphics3d/Context.h>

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
    if (gui)
        gui->release();
}

bool MainView::create()
{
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
    const gui::Rectangle& bounds = getBounds();
    const int x = static_cast<int>(bounds.x);
    const int y = static_cast<int>(bounds.y);
    const int w = static_cast<int>(bounds.width);
    const int h = static_cast<int>(bounds.height);
    glViewport(x, frameBuffer->height - y - h, w, h);

    gui = new Gui(sceneContext);
    gui->enableInput();
    return setUpScene();
}

bool MainView::destroy()
{
    tearDownScene();
    if (gui) {
        gui->release();
        gui = nullptr;
    }
    return OpenGL::destroy();
}

void MainView::render()
{
    if (gui)
        renderScene(gui->getViewMatrix());
}

bool MainView::setUpScene()
{
    return demo::setUpScene(gui->getViewMatrix());
}

bool MainView::tearDownScene()
{
    return demo::tearDownScene();
}

} // namespace tessera::demo
