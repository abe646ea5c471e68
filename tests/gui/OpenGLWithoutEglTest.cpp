// The OpenGL view on the headless back end when EGL cannot render.
#include "RecordingWindows.h"

#include <tessera/application/Application.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tessera::gui::test {
namespace {

// With no EGL that renders, the headless back end cannot give a view a context: the view's create answers
// false, the window opens all the same, and one line says why. The choice of back end is made once per
// process, so each case runs in a child of its own.
TEST(OpenGLWithoutEglTest, ViewCreateAnswersFalseAndSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* eglPlatform;
        const char* why;
    };
    // A platform EGL does not know, and one whose display server is not there.
    const Case cases[] = {{"absent", "absent"}, {"x11", "no X server"}};
    const std::string output = "opengl-without-egl.txt";
    for (const Case& each : cases) {
        SCOPED_TRACE(each.why);
        std::remove(output.c_str());
        EXPECT_EXIT(
            {
                if (!std::freopen(output.c_str(), "w", stdout))
                    std::_Exit(2);
                unsetenv("DISPLAY");
                setenv("EGL_PLATFORM", each.eglPlatform, 1);
                if (!application::Application::setPlatform("headless"))
                    std::_Exit(3);
                Recorder recorder;
                auto window = make<RecordingWindow>(recorder);
                auto view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 200, 200});
                window->addView(view);
                if (!window->open() || !recorder.waitFor("created"))
                    std::_Exit(4);
                bool refused = recorder.named("created").front().word == 0 && view->getOpenGLContext() == nullptr &&
                               view->getRenderContext() == nullptr;
                // Another view is refused as well, without a second line.
                auto second = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 50, 50});
                bool refusedAgain = window->run([&] { window->addView(second); }) && recorder.count("created") == 2 &&
                                    recorder.named("created").back().word == 0;
                bool closed = window->close();
                std::fflush(stdout);
                std::_Exit(!refused ? 5 : !refusedAgain ? 6 : !closed ? 7 : 0);
            },
            testing::ExitedWithCode(0), "");
        std::ifstream written(output, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        written.close();
        std::remove(output.c_str());
        EXPECT_EQ(text,
                  std::string("Cannot render headless: EGL does not initialise (EGL error 0x3001, EGL_PLATFORM \"") +
                      each.eglPlatform + "\").\n");
    }
}

} // namespace
} // namespace tessera::gui::test
