#pragma once

#include <tessera/gui/Geometry.h>
#include <tessera/gui/OpenGL.h>

namespace tessera::graphics3d {
class Context;
class FrameBuffer;
class MatrixStack;
class ModeStack;
} // namespace tessera::graphics3d

namespace tessera::demo {

class Gui;

// The demonstration's OpenGL view: asks for depth and stencil buffers, prepares the GL state the frames
// rely on, creates the camera control and lets the scene code build, draw and release the scene. Created
// on the main thread; create, destroy, render and all input run on the window's thread.
class MainView : public gui::OpenGL {
public:
    explicit MainView(const gui::Rectangle& frame);
    ~MainView() override;

    bool create() override;
    bool destroy() override;
    void render() override;

    // Builds the scene; its answer is the answer of create.
    virtual bool setUpScene();
    virtual bool tearDownScene();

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
};

} // namespace tessera::demo
