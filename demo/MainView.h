#pragma once

#include <tessera/gui/Geometry.h>
#include <tessera/gui/OpenGL.h>

#include <memory>

namespace tessera::graphics3d {
class Context;
class FrameBuffer;
class MatrixStack;
class ModeStack;
} // namespace tessera::graphics3d

namespace tessera::demo {

class FrameCapture;
class Gui;
class HelpOverlay;

// The demonstration's OpenGL view: asks for depth and stencil buffers, prepares the GL state the frames
// rely on, creates the camera control and lets the scene code build, draw and release the scene. It takes
// its window's keys (it makes itself the focus view) and draws the help overlay over the scene. Created on
// the main thread; create, destroy, render and all input run on the window's thread.
class MainView : public gui::OpenGL {
public:
    explicit MainView(const gui::Rectangle& frame);
    ~MainView() override;

    bool create() override;
    bool destroy() override;
    void render() override;
    // Esc and q end the demo as closing the window does; Space pauses the film; w shows the wire loop;
    // h and F1 the help; r resets the camera; f toggles full screen.
    bool keyDown(int key) override;
    // The wheel, should it reach the view rather than the camera control: zooms as there.
    bool mouseWheel(float distance, std::uint32_t mouse) override;

    // Builds the scene; its answer is the answer of create.
    virtual bool setUpScene();
    virtual bool tearDownScene();

    // Before the window opens: whether the help shows from the first frame.
    void setHelpShown(bool shown) { helpShown = shown; }
    bool isHelpShown() const { return helpShown; }
    bool isFullScreen() const { return fullScreen; }
    // Where every frame is kept once drawn, for a screenshot at the end (not owned); null: nowhere.
    void setFrameCapture(FrameCapture* frames) { capture = frames; }
    // Before the window opens: after this many frames (each 20 ms of film time after the last) the view
    // draws no more and asks the application to quit, as closing the window does; 0: no limit.
    void setFrameLimit(int frames) { frameLimit = frames; }

    Gui* getGui() const { return gui; }
    graphics3d::Context* getSceneContext() const { return sceneContext; }
    graphics3d::FrameBuffer* getFrameBuffer() const { return frameBuffer; }
    graphics3d::ModeStack* getModeStack() const { return modeStack; }
    graphics3d::MatrixStack* getMatrixStack() const { return matrixStack; }

private:
    // The thread's render context as taken in create (not counted).
    graphics3d::Context* sceneContext = nullptr;
    graphics3d::FrameBuffer* frameBuffer = nullptr;
    graphics3d::ModeStack* modeStack = nullptr;
    graphics3d::MatrixStack* matrixStack = nullptr;
    Gui* gui = nullptr;
    std::unique_ptr<HelpOverlay> overlay;
    bool helpShown = false;
    bool fullScreen = false;
    FrameCapture* capture = nullptr;
    int frameLimit = 0;
    int framesDrawn = 0;
};

} // namespace tessera::demo
