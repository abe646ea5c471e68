/*
 * Runs a view with a real GL context inside an open window and checks it from the test thread.
 * Rendering happens on the window's thread, so the tests learn of it through the recorder's
 * events, through pixels read from the display, or through the view's getters once an event has
 * shown that they are set. A typical test opens the window, invalidates the view to provoke
 * paints, and polls until the expected result appears. The later tests cover a refused pixel
 * format, a context held by another thread, and what closing leaves behind.
 */
#include "RecordingWindows.h"

#include <tessera/graphics3d/Context.h>

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>

namespace tessera::gui::test {
namespace {

// Members are destroyed in reverse order, so the window goes before the recorder. That order
// matters: the window's destructor closes it, and its looper thread may record events until then.
class OpenGLTest : public ::testing::Test {
protected:
    // Opens the window with the view and waits until the view has rendered at least once.
    void openWith(const Pointer<RecordingOpenGL>& openGL)
    {
        view = openGL;
        window->addView(view);
        ASSERT_TRUE(window->open());
        ASSERT_TRUE(recorder.waitFor("render"));
    }

    Watchdog watchdog{120s};
    Recorder recorder;
    InputDriver input;
    Pointer<RecordingWindow> window = make<RecordingWindow>(recorder);
    Pointer<RecordingOpenGL> view;
};

TEST_F(OpenGLTest, RendersAColourThatTheWindowShows)
{
    openWith(make<RecordingOpenGL>(recorder, Rectangle{0, 0, 600, 500}));
    EXPECT_EQ(view->getClassName(), "Object:Handler:View:OpenGL");
    ASSERT_NE(view->getRenderContext(), nullptr);
    EXPECT_EQ(recorder.named("render").front().thread, window->getThread());
    ASSERT_TRUE(input.waitViewable(view->getHandle()));
    if (std::string why = input.glChildPixelsUnreadable(); !why.empty())
        GTEST_SKIP() << why;
    // Paints go on while the window is shown; the colour is there once one of them reached the screen.
    EXPECT_TRUE(waitUntil([&] {
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        // The view's initial colour {1, 0, 1} reads back as 0xFF00FF. One point lies in the middle
        // and one near the corner, so a partly cleared view does not pass.
        return input.pixel(view->getHandle(), 300, 250) == 0xFF00FF && input.pixel(view->getHandle(), 2, 2) == 0xFF00FF;
    })) << std::hex
        << input.pixel(view->getHandle(), 300, 250);

    view->setColour({0.0f, 1.0f, 1.0f});
    EXPECT_TRUE(waitUntil([&] {
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        // (599, 499) is the last pixel of a 600 by 500 view.
        return input.pixel(view->getHandle(), 599, 499) == 0x00FFFF;
    }));
}

TEST_F(OpenGLTest, ViewportIsTheFrameAndFollowsTheWindow)
{
    auto openGL = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 600, 500});
    openGL->setResizeFlags(0x33);
    openWith(openGL);
    Event first = recorder.named("render").front();
    EXPECT_EQ(first.width, 600.0f);
    EXPECT_EQ(first.height, 500.0f);
    EXPECT_EQ(recorder.named("frameBuffer").front().width, 600.0f);

    window->setSize(Size{700.0f, 560.0f});
    // setSize returns after the looper thread has applied the size. Clearing afterwards drops the
    // renders made at the old size, so the wait needs a new one.
    recorder.clear();
    EXPECT_TRUE(waitUntil([&] {
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        std::vector<Event> renders = recorder.named("render");
        return !renders.empty() && renders.back().width == 700.0f && renders.back().height == 560.0f;
    }));
    // render() records "frameBuffer" just before "render", so a render at the new size guarantees
    // a frame-buffer event to go with it.
    Event frameBuffer = recorder.named("frameBuffer").back();
    EXPECT_EQ(frameBuffer.width, 700.0f);
    EXPECT_EQ(frameBuffer.height, 560.0f);
}

// The view's six values hold the chosen format's afterwards, as GL itself reports them.
TEST_F(OpenGLTest, FormatValuesAfterCreateAreTheChosenFormats)
{
    struct Bits {
        GLint red, green, blue, alpha, depth, stencil, aux;
    };
    // Static, because a member function of a local class cannot use the automatic variables of the
    // function around it.
    static Bits seen{};
    // The queries run inside render(), where the view's context is current on the looper thread.
    // They come before the base call that records "render", so once openWith() has seen that
    // event, all the values in seen are written.
    struct Probe : RecordingOpenGL {
        using RecordingOpenGL::RecordingOpenGL;
        void render() override
        {
            glGetIntegerv(GL_RED_BITS, &seen.red);
            glGetIntegerv(GL_GREEN_BITS, &seen.green);
            glGetIntegerv(GL_BLUE_BITS, &seen.blue);
            glGetIntegerv(GL_ALPHA_BITS, &seen.alpha);
            glGetIntegerv(GL_DEPTH_BITS, &seen.depth);
            glGetIntegerv(GL_STENCIL_BITS, &seen.stencil);
            glGetIntegerv(GL_AUX_BUFFERS, &seen.aux);
            RecordingOpenGL::render();
        }
    };
    // 16 colour bits and no depth are not what the display has: the values change to what it has.
    Pointer<RecordingOpenGL> probe = Pointer<RecordingOpenGL>::adopt(
        new Probe(recorder, Rectangle{0, 0, 100, 100}, std::array<int, 4>{16, 0, 16, 0}));
    openWith(probe);
    // GL reports the channels one by one; the view's colour bits are their sum without alpha.
    EXPECT_EQ(view->getColourBits(), seen.red + seen.green + seen.blue);
    EXPECT_EQ(view->getAlphaBits(), seen.alpha);
    EXPECT_EQ(view->getDepthBits(), seen.depth);
    EXPECT_EQ(view->getStencilBits(), seen.stencil);
    EXPECT_EQ(view->getAuxiliaryBuffers(), seen.aux);
    EXPECT_GE(view->getDepthBits(), 16);

    // The same values are compared with the descriptor of the format set on the device context.
    // This also covers the accumulation bits, which the probe does not query.
    platform::PIXELFORMATDESCRIPTOR chosen{};
    platform::HDC dc = view->getDeviceContext();
    ASSERT_GT(platform::describePixelFormat(dc, platform::getPixelFormat(dc), sizeof chosen, &chosen), 0);
    EXPECT_EQ(view->getColourBits(), chosen.cColorBits);
    EXPECT_EQ(view->getAlphaBits(), chosen.cAlphaBits);
    EXPECT_EQ(view->getAccumulationBits(), chosen.cAccumBits);
    EXPECT_EQ(view->getDepthBits(), chosen.cDepthBits);
    EXPECT_EQ(view->getStencilBits(), chosen.cStencilBits);
    EXPECT_EQ(view->getAuxiliaryBuffers(), chosen.cAuxBuffers);
}

TEST_F(OpenGLTest, FailedPixelFormatLeavesAViewThatNeverRenders)
{
    // No display offers 64 stencil bits.
    auto openGL = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 200, 200}, std::array<int, 4>{24, 8, 24, 64});
    openGL->setResizeFlags(0x33);
    view = openGL;
    window->addView(view);
    ASSERT_TRUE(window->open());
    // openWith() would wait for a render that never comes here. "created" is recorded even when
    // creation reports failure.
    ASSERT_TRUE(recorder.waitFor("created"));
    ASSERT_TRUE(input.waitViewable(view->getHandle())) << "the child window stays";
    // Each round asks for a paint and leaves the looper thread 50 ms to handle it, so a view that
    // wrongly rendered would be caught by the count below.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE));
        std::this_thread::sleep_for(50ms);
    }
    window->setSize(Size{640.0f, 520.0f});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(recorder.count("render"), 0u);
    EXPECT_EQ(view->getRenderContext(), nullptr);
    EXPECT_EQ(view->getOpenGLContext(), nullptr);
    EXPECT_EQ(view->getStencilBits(), 64) << "the request stays as it was";
    EXPECT_TRUE(window->close());
}

// While another thread holds the view's context, a paint cannot make it current and must not render: its
// drawing would go to no context, or to another view's.
TEST_F(OpenGLTest, PaintWhileAnotherThreadHoldsTheContextDoesNotRender)
{
    openWith(make<RecordingOpenGL>(recorder, Rectangle{0, 0, 200, 200}));
    graphics3d::Context* renderContext = view->getRenderContext();
    ASSERT_NE(renderContext, nullptr);
    // Every render now lets the context go; a paint still queued may hold it for a moment, so this thread
    // takes it once it is free.
    view->releaseAfterRender = true;
    recorder.clear();
    // A GL context can be current on one thread at a time, so makeCurrent succeeds here only after
    // the looper thread has let go. The render count makes sure that a paint has run since the
    // clear.
    ASSERT_TRUE(waitUntil([&] {
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        return recorder.count("render") > 0 &&
               platform::makeCurrent(renderContext->deviceContext, view->getOpenGLContext());
    }));
    view->releaseAfterRender = false;
    // render() records its events before it releases the context. Holding the context therefore
    // means that the last render is fully recorded, and this clear leaves none of it to be counted
    // below.
    recorder.clear();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(recorder.count("render"), 0u) << "rendered while this thread held the context";

    // Making nothing current releases the context from this thread, which lets the next paint on
    // the looper thread take it.
    ASSERT_TRUE(platform::makeCurrent(nullptr, nullptr));
    EXPECT_TRUE(waitUntil([&] {
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        return recorder.count("render") > 0;
    })) << "the paint takes its context back once it is free";
    EXPECT_EQ(recorder.count("renderedWithoutItsContext"), 0u);
}

TEST_F(OpenGLTest, ClosingDeletesTheContextAndForgetsItsRenderContext)
{
    openWith(make<RecordingOpenGL>(recorder, Rectangle{0, 0, 100, 100}));
    // Both values are read before closing, because the view's getters return null afterwards.
    graphics3d::Context* renderContext = view->getRenderContext();
    platform::HGLRC openGL = view->getOpenGLContext();
    bool known = false;
    for (graphics3d::Context* context : graphics3d::Context::all())
        known = known || context == renderContext;
    EXPECT_TRUE(known);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(view->getOpenGLContext(), nullptr);
    EXPECT_EQ(view->getRenderContext(), nullptr);
    EXPECT_EQ(view->getHandle(), nullptr);
    EXPECT_FALSE(platform::deleteContext(openGL)) << "already deleted";
    // The list is searched by GL handle, so no remaining entry may refer to the deleted context.
    for (graphics3d::Context* context : graphics3d::Context::all())
        EXPECT_NE(context->renderingContext, openGL);
}

} // namespace
} // namespace tessera::gui::test
