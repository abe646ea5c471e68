// The additions for programs built on the framework: invalidating a view from any thread, asking the
// OpenGL view for a pixel format before it exists, and ending the application with its last window.
#include "RecordingWindows.h"

#include <tessera/application/Application.h>

#include <thread>

namespace tessera::gui::test {
namespace {

class ConvenienceTest : public ::testing::Test {
protected:
    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
};

TEST_F(ConvenienceTest, InvalidateFromOtherThreadsPaintsOnTheLooperThread)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingView>(recorder, Rectangle{20, 30, 200, 100});
    EXPECT_FALSE(view->invalidate()) << "no child window yet";
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("viewDraw"));
    std::this_thread::sleep_for(200ms);
    recorder.clear();

    // Four threads at once: every request is answered by a paint on the window's thread.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 50; ++j)
                EXPECT_TRUE(view->invalidate());
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(recorder.waitFor("viewDraw"));
    for (const Event& paint : recorder.named("viewDraw"))
        EXPECT_EQ(paint.thread, window->getThread());

    // An area in the view's coordinates paints that area (the paint rectangle is inclusive).
    std::this_thread::sleep_for(200ms);
    recorder.clear();
    ASSERT_TRUE(view->invalidate(Rectangle{10.5f, 20, 30, 40}));
    ASSERT_TRUE(recorder.waitFor("viewDraw"));
    Event paint = recorder.named("viewDraw").front();
    EXPECT_EQ(paint.x, 10.0f);
    EXPECT_EQ(paint.y, 20.0f);
    EXPECT_EQ(paint.width, 32.0f);
    EXPECT_EQ(paint.height, 41.0f);

    ASSERT_TRUE(window->close());
    EXPECT_FALSE(view->invalidate()) << "the child window is gone";
    EXPECT_FALSE(view->invalidate(Rectangle{0, 0, 10, 10}));
}

TEST_F(ConvenienceTest, RequestedFormatIsChosenAndReportedBack)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 100, 100}, std::array<int, 4>{32, 0, 0, 0});
    OpenGL::Format defaults = view->getFormat();
    EXPECT_EQ(defaults.colourBits, 32);
    EXPECT_EQ(defaults.depthBits, 0);
    EXPECT_TRUE(defaults.doubleBuffered);

    ASSERT_TRUE(view->requestFormat({.colourBits = 24, .alphaBits = 8, .depthBits = 24, .stencilBits = 8}));
    OpenGL::Format asked = view->getFormat();
    EXPECT_EQ(asked.colourBits, 24);
    EXPECT_EQ(asked.alphaBits, 8);
    EXPECT_EQ(asked.depthBits, 24);
    EXPECT_EQ(asked.stencilBits, 8);
    EXPECT_EQ(view->getDepthBits(), 24);

    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("render"));
    OpenGL::Format chosen = view->getFormat();
    EXPECT_EQ(chosen.depthBits, 24);
    EXPECT_EQ(chosen.stencilBits, 8);
    EXPECT_TRUE(chosen.doubleBuffered);
    EXPECT_FALSE(view->requestFormat({})) << "too late: the view has its context";
    EXPECT_EQ(view->getFormat().depthBits, 24);
    ASSERT_TRUE(window->close());
}

TEST_F(ConvenienceTest, SingleBufferedFormatStillShowsItsFrames)
{
    auto window = make<RecordingWindow>(recorder);
    auto view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 100, 100});
    view->setColour({1.0f, 1.0f, 0.0f});
    ASSERT_TRUE(view->requestFormat({.colourBits = 24, .doubleBuffered = false}));
    window->addView(view);
    ASSERT_TRUE(window->open());
    ASSERT_TRUE(recorder.waitFor("render"));
    EXPECT_FALSE(view->getFormat().doubleBuffered);
    ASSERT_TRUE(input.waitViewable(view->getHandle()));
    if (std::string why = input.glChildPixelsUnreadable(); !why.empty())
        GTEST_SKIP() << why;
    EXPECT_TRUE(waitUntil([&] {
        view->invalidate();
        return input.pixel(view->getHandle(), 50, 50) == 0xFFFF00;
    }));
    ASSERT_TRUE(window->close());
}

// Runs the application loop on this thread while another thread drives the windows; answers whether
// run() returned before the driver posted a quit of its own.
bool runUntilQuit(application::Application& application, const std::function<void()>& drive)
{
    std::atomic<bool> driverQuit{false};
    std::thread driver([&] {
        drive();
        driverQuit = true;
        application::post(&application, application::APPLICATION_QUIT);
    });
    application.run();
    bool quitByWindow = !driverQuit.load();
    driver.join();
    return quitByWindow;
}

TEST_F(ConvenienceTest, ClosingTheLastWindowEndsTheApplicationOnlyWhenAskedTo)
{
    application::Application application;
    EXPECT_FALSE(application.getQuitWhenLastWindowCloses()) << "off by default";
    auto first = make<RecordingWindow>(recorder);
    auto second = make<RecordingWindow>(recorder);

    // Off: the closed window goes, the loop keeps running.
    ASSERT_TRUE(first->open());
    EXPECT_FALSE(runUntilQuit(application, [&] {
        ASSERT_TRUE(input.waitViewable(first->getHandle()));
        input.requestClose(first->getHandle());
        EXPECT_TRUE(waitUntil([&] { return !first->isCreated(); }));
        std::this_thread::sleep_for(300ms);
    }));

    // On: closing one of two windows ends nothing, closing the other ends run().
    application.setQuitWhenLastWindowCloses(true);
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(second->open());
    std::atomic<bool> firstClosed{false};
    EXPECT_TRUE(runUntilQuit(application, [&] {
        ASSERT_TRUE(input.waitViewable(first->getHandle()));
        ASSERT_TRUE(input.waitViewable(second->getHandle()));
        input.requestClose(first->getHandle());
        EXPECT_TRUE(waitUntil([&] { return !first->isCreated(); }));
        std::this_thread::sleep_for(300ms);
        firstClosed = true;
        input.requestClose(second->getHandle());
        // The window posts its quit as it goes; the driver's own quit only ends a failing run.
        EXPECT_TRUE(waitUntil([&] { return !second->isCreated(); }));
        std::this_thread::sleep_for(1s);
    }));
    EXPECT_TRUE(firstClosed);
    EXPECT_FALSE(second->isCreated());

    // A window whose closeRequested keeps it open ends nothing.
    first->keepOpenOnClose = true;
    ASSERT_TRUE(first->open());
    recorder.clear();
    EXPECT_FALSE(runUntilQuit(application, [&] {
        ASSERT_TRUE(input.waitViewable(first->getHandle()));
        input.requestClose(first->getHandle());
        ASSERT_TRUE(recorder.waitFor("closeRequested"));
        std::this_thread::sleep_for(300ms);
    }));
    EXPECT_TRUE(first->isCreated());
    EXPECT_TRUE(first->close());
}

} // namespace
} // namespace tessera::gui::test
