#include "RecordingWindows.h"

#include <tessera/application/Message.h>
#include <tessera/graphics3d/Context.h>

#include <filesystem>

namespace tessera::gui::test {
namespace {

std::size_t openDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Windows with an OpenGL view opened and closed many times give back their threads, X connections, GL
// contexts and messages (the sanitizer build checks the memory).
TEST(WindowCycleTest, HundredOpenCloseCyclesWithAnOpenGLViewLeaveNothingBehind)
{
    Watchdog watchdog(600s);
    Recorder recorder;
    // One cycle first, so that what stays for the process's lifetime (GL driver state, pools) is there.
    std::size_t descriptors = 0;
    std::size_t contexts = 0;
    std::size_t renders = 0;
    for (int cycle = 0; cycle <= 100; ++cycle) {
        auto window = make<RecordingWindow>(recorder);
        auto view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 600, 500});
        view->setResizeFlags(0x33);
        window->addView(view);
        ASSERT_TRUE(window->open()) << "cycle " << cycle;
        ASSERT_TRUE(recorder.waitFor("render")) << "cycle " << cycle;
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        ASSERT_TRUE(window->close()) << "cycle " << cycle;
        EXPECT_EQ(view->getOpenGLContext(), nullptr);
        window = nullptr;
        EXPECT_EQ(view->getReferenceCount(), 1);
        renders += recorder.count("render");
        recorder.clear();
        if (cycle == 0) {
            descriptors = openDescriptors();
            contexts = graphics3d::Context::all().getCount();
        }
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "X connections and queues are closed";
    EXPECT_EQ(graphics3d::Context::all().getCount(), contexts);
    EXPECT_GE(renders, 101u);
}

} // namespace
} // namespace tessera::gui::test
