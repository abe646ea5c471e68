/*
 * Checks how a render Context is found, made and dropped for the GL context that is current on the
 * calling thread, and how its frame buffer size, culling and debug call check behave. The tests
 * start from the fixture's context, gl, window and deviceContext. Context::current() looks up an
 * entry in the chain that Context::all() returns, so several tests compare that chain's count
 * before and after. Tests that take the GL context away or switch to another bind the fixture's
 * again before they go on.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>

#include <latch>
#include <thread>
#include <vector>

using tessera::graphics3d::Context;
namespace platform = tessera::platform;

using ContextTest = RenderGlFixture;

TEST_F(ContextTest, CurrentTwiceAnswersOneContextOfTheCurrentGlContext)
{
    // The fixture's context is already in the chain, so neither lookup below may lengthen it.
    std::uint32_t before = Context::all().getCount();
    EXPECT_EQ(Context::current(), context);
    EXPECT_EQ(Context::current(), context);
    EXPECT_EQ(Context::all().getCount(), before);
    EXPECT_EQ(context->renderingContext, gl);
    EXPECT_EQ(context->deviceContext, deviceContext);
    EXPECT_EQ(context->window, window);
    EXPECT_EQ(context->frameBuffer.window, window);
    EXPECT_EQ(context->frameBuffer.width, WIDTH);
    EXPECT_EQ(context->frameBuffer.height, HEIGHT);
    EXPECT_TRUE(Context::all().contains(context));
}

TEST_F(ContextTest, ClassNames)
{
    EXPECT_EQ(context->getClassName(), "Object:Context");
    EXPECT_EQ(context->frameBuffer.getClassName(), "Object:FrameBuffer");
    EXPECT_EQ(context->matrixStack.getClassName(), "Object:MatrixStack");
    EXPECT_EQ(context->materialStack.getClassName(), "Object:MaterialStack");
    EXPECT_EQ(context->lightStack.getClassName(), "Object:LightStack");
    EXPECT_EQ(context->textureStack.getClassName(), "Object:TextureStack");
    EXPECT_EQ(context->shaderStack.getClassName(), "Object:ShaderStack");
    EXPECT_EQ(context->modeStack.getClassName(), "Object:ModeStack");
    EXPECT_EQ(Context::all().getClassName(), "Object:Chain");
}

TEST_F(ContextTest, InitialStacksAreEmpty)
{
    // 0 is not one of GL's matrix modes, so it stands for no mode set yet.
    EXPECT_EQ(context->matrixStack.mode, 0u);
    EXPECT_EQ(context->materialStack.current, nullptr);
    EXPECT_EQ(context->modeStack.current, nullptr);
    EXPECT_EQ(context->shaderStack.current, nullptr);
    EXPECT_EQ(context->shaderStack.arrayMask, 0u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(context->lightStack.lights[i], nullptr);
        EXPECT_EQ(context->textureStack.textures[i], nullptr);
        EXPECT_EQ(context->textureStack.targets[i], GLenum(GL_TEXTURE_2D));
    }
}

TEST_F(ContextTest, SecondThreadWithTheSameGlContextFindsTheExistingContext)
{
    std::uint32_t before = Context::all().getCount();
    // A GL context can be current on one thread at a time, so this thread must let go before the
    // other can take it.
    ASSERT_TRUE(platform::makeCurrent(nullptr, nullptr));
    Context* found = nullptr;
    std::thread other([&] {
        if (platform::makeCurrent(deviceContext, gl)) {
            found = Context::current();
            platform::makeCurrent(nullptr, nullptr);
        }
    });
    // The join makes the write to found visible here and ensures that the other thread has
    // released the GL context before this one takes it back. If the other thread could not bind
    // it, found stays null and the comparison fails.
    other.join();
    ASSERT_TRUE(platform::makeCurrent(deviceContext, gl));
    EXPECT_EQ(found, context);
    EXPECT_EQ(Context::all().getCount(), before);
}

// Every window renders on its own thread: threads that find and create contexts at once each get their own.
TEST_F(ContextTest, ThreadsCreatingContextsAtOnceEachGetTheirOwn)
{
    constexpr int THREADS = 4;
    // Each thread writes only its own element, and the arrays are read after the joins, so they
    // need no lock.
    Context* found[THREADS] = {};
    bool stable[THREADS] = {};
    // Nobody lets go of a context before all have found theirs, so no address is reused meanwhile.
    std::latch allFound(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            platform::HGLRC own = createGlContext();
            if (own && platform::makeCurrent(deviceContext, own)) {
                found[i] = Context::current();
                stable[i] = found[i] && found[i]->renderingContext == own;
                // Repeats the lookup while other threads may be adding their contexts, and stops
                // at the first answer that differs.
                for (int round = 0; round < 100 && stable[i]; ++round)
                    stable[i] = Context::current() == found[i];
            }
            // Stands outside the if, so a thread that got no GL context arrives too; otherwise the
            // others would wait for ever.
            allFound.arrive_and_wait();
            platform::makeCurrent(nullptr, nullptr);
            if (own)
                deleteGlContext(own);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < THREADS; ++i) {
        EXPECT_TRUE(stable[i]) << i;
        // With j below i each pair is compared once: four threads give six pairs.
        for (int j = 0; j < i; ++j)
            EXPECT_NE(found[i], found[j]) << i << " " << j;
    }
}

TEST_F(ContextTest, ANewGlContextOnTheSameThreadGetsItsOwnContext)
{
    std::uint32_t before = Context::all().getCount();
    platform::HGLRC second = createGlContext();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(platform::makeCurrent(deviceContext, second));
    Context* other = Context::current();
    EXPECT_NE(other, context);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->renderingContext, second);
    EXPECT_EQ(Context::all().getCount(), before + 1);

    // Moves the thread back to the first GL context, so the second is no longer current when it is
    // deleted.
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(Context::current(), context);
    deleteGlContext(second);
    // The count falls back, so the Context of the deleted GL context has left the chain.
    EXPECT_EQ(Context::all().getCount(), before);
    EXPECT_TRUE(Context::all().contains(context));
}

TEST_F(ContextTest, NoCurrentGlContextAnswersNoContext)
{
    ASSERT_TRUE(platform::makeCurrent(nullptr, nullptr));
    EXPECT_EQ(Context::current(), nullptr);
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(Context::current(), context);
}

TEST_F(ContextTest, ResizeSizesTheWindowAndStoresItsSize)
{
    context->frameBuffer.resize(40, 30);
    EXPECT_EQ(context->frameBuffer.width, 40);
    EXPECT_EQ(context->frameBuffer.height, 30);
    platform::RECT rectangle{};
    ASSERT_TRUE(platform::getWindowRect(window, &rectangle));
    EXPECT_EQ(rectangle.right - rectangle.left, 40);
    // Uses the overload that takes the size as one value, and leaves the window at WIDTH by HEIGHT
    // again.
    context->frameBuffer.resize({WIDTH, HEIGHT});
    EXPECT_EQ(context->frameBuffer.width, WIDTH);
    EXPECT_EQ(context->frameBuffer.height, HEIGHT);
}

TEST_F(ContextTest, MakeCurrentRefreshesTheSize)
{
    // The setters change the stored numbers and not the window; that is why makeCurrent can bring
    // the real size back.
    context->frameBuffer.setWidth(1);
    context->frameBuffer.setHeight(2);
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(context->frameBuffer.width, WIDTH);
    EXPECT_EQ(context->frameBuffer.height, HEIGHT);
}

// The device context of a window that is gone cannot take the rendering context.
TEST_F(ContextTest, FailedMakeCurrentLeavesTheSizeUnchanged)
{
    platform::HWND gone =
        platform::createWindowEx(0, tessera::test::GlWindow::CLASS_NAME, "gone", platform::WS_OVERLAPPED, 0, 0, 32, 16,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    platform::HDC staleDeviceContext = platform::getDC(gone);
    platform::destroyWindow(gone);

    // Kept so that the real device context is back in place before anything is checked.
    platform::HDC own = context->deviceContext;
    context->deviceContext = staleDeviceContext;
    // 7 and 9 also differ from the 32 by 16 of the destroyed window, so a size taken from there
    // would show.
    context->frameBuffer.setWidth(7);
    context->frameBuffer.setHeight(9);
    bool made = context->makeCurrent();
    context->deviceContext = own;
    EXPECT_FALSE(made);
    EXPECT_EQ(context->frameBuffer.width, 7);
    EXPECT_EQ(context->frameBuffer.height, 9);
    EXPECT_EQ(platform::getCurrentContext(), gl);
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(context->frameBuffer.width, WIDTH);
}

TEST_F(ContextTest, SetCulling)
{
    struct Case {
        int how;
        bool culling;
        GLint face;
    };
    // 1 culls front faces and 2 back faces. 0 follows them, so it has culling to switch off; 3 and
    // -1 then start with culling off and must not switch it on.
    const Case cases[] = {{1, true, GL_FRONT}, {2, true, GL_BACK}, {0, false, 0}, {3, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        context->setCulling(c.how);
        EXPECT_EQ(enabled(GL_CULL_FACE), c.culling) << c.how;
        if (c.culling) {
            EXPECT_EQ(integer(GL_CULL_FACE_MODE), c.face) << c.how;
        }
    }
}

// The checked call of debug builds stops at the call that raised an error and names both; a call that
// raises none passes.
TEST_F(ContextTest, CheckedCallNamesTheCallAndItsError)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds compile the check out";
#else
    // The wrapped call still takes effect, as the enabled state shows.
    GL_CHECK(glEnable(GL_CULL_FACE));
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    GL_CHECK(glDisable(GL_CULL_FACE));
    // The check asks the display server about the window before it ends the process: a child forked from
    // this one would ask on this process's own connection and spoil it. The child starts afresh instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 0x7FFF names no GL capability, hence GL_INVALID_ENUM. The pattern is a regular expression,
    // so the parentheses are escaped.
    EXPECT_DEATH(GL_CHECK(glEnable(0x7FFF)), "glEnable\\(0x7FFF\\) raised GL_INVALID_ENUM");
#endif
}
