/*
 * Runs the real create and destroy of the demo's view inside an open window, with probes in place
 * of the scene calls. The set-up probe copies GL and gui state under a lock and then raises an
 * atomic flag, which the fixture waits for before a test body starts. The tests compare that copy,
 * the view's buffer bits and the probe counters with fixed values. The current directory belongs
 * to the whole process, so the fixture saves it, switches it to a temporary folder and puts it
 * back.
 */
#include "MainView.h"
#include "Gui.h"

#include "support/TempFolder.h"

#include <tessera/graphics3d/Context.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tessera::demo::test {
namespace {

using namespace std::chrono_literals;

// What the GL state was when the scene was to be built.
struct SceneStart {
    bool cullFace = false;
    GLint cullFaceMode = 0;
    // Starts at ones because the test expects zeros, so a copy that was not filled in cannot pass.
    GLfloat clearColour[4] = {1, 1, 1, 1};
    GLint viewport[4] = {0, 0, 0, 0};
    std::int32_t frameBufferHeight = 0;
    Matrix4<float> viewMatrix{};
    bool guiTakesInput = false;
};

// The demo view with the scene replaced by probes: the real create and destroy run, the scene calls only
// note what they saw.
class ProbedMainView : public MainView {
public:
    using MainView::MainView;

    bool setUpScene() override
    {
        std::lock_guard guard(lock);
        start.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_CULL_FACE_MODE, &start.cullFaceMode);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, start.clearColour);
        glGetIntegerv(GL_VIEWPORT, start.viewport);
        start.frameBufferHeight = getFrameBuffer()->height;
        start.viewMatrix = getGui()->getViewMatrix();
        start.guiTakesInput = getGui()->isInputEnabled();
        // Raised after the copy is complete. A waiter that sees the flag while the guard is still
        // held blocks in started() until the copy is released.
        setUp = true;
        return true;
    }
    bool tearDownScene() override
    {
        // A counter and not a flag, so that a second teardown would show up as 2.
        ++tornDown;
        return true;
    }
    void render() override { ++frames; }

    SceneStart started()
    {
        std::lock_guard guard(lock);
        return start;
    }

    std::atomic<bool> setUp{false};
    std::atomic<int> tornDown{0};
    std::atomic<int> frames{0};

private:
    std::mutex lock;
    SceneStart start;
};

// Polls every 10 ms for up to 20 seconds. The condition is evaluated once more after the loop,
// which catches a change during the last sleep, so it has to give the same answer when asked
// again.
bool waitUntil(const std::function<bool()>& condition)
{
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end && !condition())
        std::this_thread::sleep_for(10ms);
    return condition();
}

// A window of 300 x 200 holding the view, opened with a current directory that holds one font.
class MainViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.folder());

        window = Pointer<gui::Window>::adopt(new gui::Window());
        view = Pointer<ProbedMainView>::adopt(new ProbedMainView({0.0f, 0.0f, 300.0f, 200.0f}));
        view->setResizeFlags(0x33);
        window->setSize({300.0f, 200.0f});
        ASSERT_TRUE(window->addView(view));
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(waitUntil([&] { return view->setUp.load(); })) << "the scene was never set up";
    }

    void TearDown() override
    {
        // Null when the test has already closed and dropped the window itself.
        if (window)
            window->close();
        window = nullptr;
        std::filesystem::current_path(previous);
    }

    tessera::test::TempFolder folder{"tessera-view"};
    std::filesystem::path previous;
    Pointer<gui::Window> window;
    Pointer<ProbedMainView> view;
};

TEST_F(MainViewTest, CreatePreparesGlAndTheCameraControlBeforeTheScene)
{
    SceneStart start = view->started();
    EXPECT_TRUE(start.cullFace);
    EXPECT_EQ(start.cullFaceMode, GL_BACK);
    for (GLfloat channel : start.clearColour)
        EXPECT_EQ(channel, 0.0f);
    EXPECT_EQ(start.frameBufferHeight, 200);
    EXPECT_EQ(start.viewport[0], 0);
    EXPECT_EQ(start.viewport[1], 0);
    EXPECT_EQ(start.viewport[2], 300);
    EXPECT_EQ(start.viewport[3], 200);
    EXPECT_EQ(start.viewMatrix, Matrix4<float>::translation(0.0f, 0.0f, -400.0f));
    EXPECT_TRUE(start.guiTakesInput);
}

TEST_F(MainViewTest, AsksForDepthAndStencilAndKeepsTheOpenGLClassName)
{
    EXPECT_EQ(view->getColourBits(), 24);
    EXPECT_EQ(view->getAlphaBits(), 8);
    EXPECT_EQ(view->getDepthBits(), 24);
    EXPECT_EQ(view->getStencilBits(), 8);
    EXPECT_EQ(view->getAccumulationBits(), 0);
    EXPECT_EQ(view->getClassName(), "Object:Handler:View:OpenGL");
    EXPECT_NE(view->getSceneContext(), nullptr);
    EXPECT_EQ(view->getMatrixStack(), &view->getSceneContext()->matrixStack);
}

TEST_F(MainViewTest, PaintsRenderTheSceneAndClosingTearsItDown)
{
    EXPECT_TRUE(waitUntil([&] { return view->frames.load() > 0; })) << "the first paint renders";
    EXPECT_EQ(view->tornDown.load(), 0);
    window->close();
    // Read straight after close() without waiting, so the teardown has to be finished by the time
    // close() returns.
    EXPECT_EQ(view->tornDown.load(), 1);
    EXPECT_EQ(view->getGui(), nullptr);
    window = nullptr;
}

} // namespace
} // namespace tessera::demo::test
