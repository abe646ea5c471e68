// The demonstration's scene in a real window, with the run folder's data files as its current directory.
#include "MainView.h"
#include "Normal.h"
#include "Wire.h"

#include <tessera/graphics3d/SpringModel.h>

#include <tessera/gui/Window.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessera::demo::test {
namespace {

using namespace std::chrono_literals;

// The GL state as the first frame left it, before the buffers are swapped.
struct FirstFrame {
    GLfloat projection[16] = {};
    bool lightOn = false;
    GLfloat lightPosition[4] = {};
    bool cullFace = true;
    GLint viewport[4] = {};
    std::vector<GLfloat> depth;
};

// The film as the scene's set-up left it, and the shape generator as the set-up found it.
std::vector<Vector3<float>> filmAfterSetUp;
Normal generatorBeforeSetUp;

class ProbedMainView : public MainView {
public:
    using MainView::MainView;

    bool setUpScene() override
    {
        generatorBeforeSetUp = shapeGenerator;
        const bool done = MainView::setUpScene();
        filmAfterSetUp.clear();
        for (unsigned w = 0; film && w < film->weights.getCount(); ++w)
            filmAfterSetUp.push_back(film->weights[w].position);
        return done;
    }

    void render() override
    {
        MainView::render();
        if (frames.load() > 0)
            return;
        std::lock_guard guard(lock);
        glGetFloatv(GL_PROJECTION_MATRIX, first.projection);
        first.lightOn = glIsEnabled(GL_LIGHT0);
        glGetLightfv(GL_LIGHT0, GL_POSITION, first.lightPosition);
        first.cullFace = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_VIEWPORT, first.viewport);
        first.depth.resize(std::size_t(first.viewport[2]) * first.viewport[3]);
        glReadPixels(0, 0, first.viewport[2], first.viewport[3], GL_DEPTH_COMPONENT, GL_FLOAT, first.depth.data());
        ++frames;
    }

    FirstFrame firstFrame()
    {
        std::lock_guard guard(lock);
        return first;
    }

    std::atomic<int> frames{0};

private:
    std::mutex lock;
    FirstFrame first;
};

bool waitUntil(const std::function<bool()>& condition)
{
    auto end = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < end && !condition())
        std::this_thread::sleep_for(10ms);
    return condition();
}

// Window depth of a point at eye distance d in front of the camera: near 10, far 1700.
double depthAt(double d)
{
    const double n = 10.0, f = 1700.0;
    return 0.5 * ((f + n) / (f - n) - 2.0 * f * n / ((f - n) * d) + 1.0);
}

// Opens the demo's view in a window, with the run folder as the current directory, until its first frame
// is drawn; closes it again.
std::optional<FirstFrame> drawFirstFrame()
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(TESSERA_RUN_FOLDER);
    Pointer<gui::Window> window = Pointer<gui::Window>::adopt(new gui::Window());
    Pointer<ProbedMainView> view = Pointer<ProbedMainView>::adopt(new ProbedMainView({0.0f, 0.0f, 200.0f, 160.0f}));
    window->setSize({200.0f, 160.0f});
    bool painted = window->addView(view) && window->open() && waitUntil([&] { return view->frames.load() > 0; });
    window->close();
    std::filesystem::current_path(previous);
    if (!painted)
        return std::nullopt;
    return view->firstFrame();
}

TEST(SceneTest, FirstFrameKeepsTheProjectionLightsFromTheViewerAndLeavesOnlySkyDepths)
{
    const std::optional<FirstFrame> drawn = drawFirstFrame();
    ASSERT_TRUE(drawn) << "no frame was drawn";
    const FirstFrame& frame = *drawn;

    // The 90° frustum from 10 to 1700, whatever the aspect of the window (GL's column-major order).
    const float n = 10.0f, f = 1700.0f;
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(frame.projection[i], expected[i], 1e-5f) << i;

    // Applied with the identity model-view, the light sits at its position in eye coordinates.
    EXPECT_TRUE(frame.lightOn);
    EXPECT_EQ(frame.lightPosition[0], 900.0f);
    EXPECT_EQ(frame.lightPosition[1], 790.0f);
    EXPECT_EQ(frame.lightPosition[2], 400.0f);
    EXPECT_EQ(frame.lightPosition[3], 1.0f);
    EXPECT_FALSE(frame.cullFace) << "the film is seen from both sides";

    // At rest the sky box's front face, 1000 away, fills the 90° view: every depth is that face's. The film,
    // about 400 away and drawn without depth writes, leaves none.
    ASSERT_FALSE(frame.depth.empty());
    const auto [low, high] = std::minmax_element(frame.depth.begin(), frame.depth.end());
    EXPECT_NEAR(*low, depthAt(1000.0), 1e-4) << "nearest depth; the film would write about " << depthAt(400.0);
    EXPECT_NEAR(*high, depthAt(1000.0), 1e-4);
}

// The warm-up runs beside the loading of the film's texture and shader: the film it leaves is, to the bit,
// the film of a warm-up on its own from the same shapes.
TEST(SceneTest, TheSetUpLeavesTheFilmOfAWarmUpOnItsOwn)
{
    ASSERT_TRUE(drawFirstFrame()) << "no frame was drawn";
    ASSERT_EQ(filmAfterSetUp.size(), std::size_t(FILM_SIDE) * FILM_SIDE);
    shapeGenerator = generatorBeforeSetUp;
    Pointer<FilmRelaxator> alone =
        Pointer<FilmRelaxator>::adopt(graphics3d::SpringModel::createGrid(FILM_SIDE, FILM_SIDE, 5.0f));
    startWire(alone.get());
    for (unsigned w = 0; w < FILM_SIDE * FILM_SIDE; ++w)
        ASSERT_EQ(filmAfterSetUp[w], alone->weights[w].position) << "weight " << w;
    film = nullptr;
}

// Another program, such as a second demo, may be reading every file of the run folder meanwhile.
TEST(SceneTest, SetsUpWhileOthersReadItsFiles)
{
    std::vector<Pointer<io::SystemFile>> readers;
    for (const char* name :
         {"data/uffizi_cross.dds", "data/pellicle.jpg", "envshader.vp", "envshader.pp", "DejaVuSans.ttf"}) {
        const std::string path = (std::filesystem::path(TESSERA_RUN_FOLDER) / name).string();
        readers.push_back(Pointer<io::SystemFile>::adopt(
            io::SystemFile::open(path.c_str(), io::SystemFile::READ | io::SystemFile::SHARE_READ)));
    }
    EXPECT_TRUE(drawFirstFrame()) << "no frame was drawn";
}

} // namespace
} // namespace tessera::demo::test
