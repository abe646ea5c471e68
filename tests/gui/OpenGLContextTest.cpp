/*
 * Opens windows with one OpenGL view each for a requested format, compares it with what the view
 * reports having got, and runs GL calls inside the view's context through inContext, where pixels
 * are read back to prove the result. The cases go from version, profile and flags through
 * refusals, debug messages and sharing to multisampling, sRGB and the swap interval. GL keeps an
 * error until glGetError fetches it, so many blocks end with that check, lest an error be blamed
 * on a later call.
 */
#include "ContextViews.h"

#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/TextureShader.h>
#include <tessera/graphics3d/VertexProgram.h>

#include <platform/GlContext.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tessera::gui::test {
namespace {

// Needs a current context. The caller owns the shader returned, also after a failed compilation:
// the failure is recorded with the source, and the name still comes back so that the clean-up
// stays the same.
GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE) << source;
    return shader;
}

// Fills the viewport's lower-left triangle, below the diagonal from (-1, -1) to (1, 1), with white over black,
// with a `#version 330 core` program and a vertex array: what a core context takes.
void drawCoreTriangle()
{
    // The fixed location 0 is the attribute index used for the buffer below, so it need not be
    // looked up after linking.
    const char* vertex = "#version 330 core\n"
                         "layout(location = 0) in vec2 position;\n"
                         "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
    const char* fragment = "#version 330 core\n"
                           "out vec4 colour;\n"
                           "void main() { colour = vec4(1.0); }\n";
    GLuint program = glCreateProgram();
    GLuint stages[] = {compile(GL_VERTEX_SHADER, vertex), compile(GL_FRAGMENT_SHADER, fragment)};
    for (GLuint stage : stages)
        glAttachShader(program, stage);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Three corners of two floats each: bottom left, bottom right, top right. The edge from the
    // first to the third is the diagonal that the multisampling test samples.
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f};
    GLuint array = 0;
    GLuint buffer = 0;
    // A core context has no default vertex array: without one bound, setting the attribute pointer
    // and drawing raise GL_INVALID_OPERATION.
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // With a buffer bound, the null pointer is an offset of 0 into it, so the buffer has to be
    // bound first. A stride of 0 means tightly packed, here 8 bytes a vertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    // A program in use is only marked for deletion. Once it is no longer current, glDeleteProgram
    // frees it and detaches its shaders, so that they go as well when deleted below.
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);
    for (GLuint stage : stages)
        glDeleteShader(stage);
}

// The watchdog exists before a test opens its windows and outlives them, so a hang while one
// closes is covered too.
class OpenGLContextTest : public ::testing::Test {
protected:
    Watchdog watchdog{120s};
};

// Each request and what the view must report having got.
TEST_F(OpenGLContextTest, TheContextIsOfTheRequestedVersionProfileAndFlags)
{
    struct Case {
        const char* name;
        OpenGL::Format request;
        int version; // at least, as major * 10 + minor
        OpenGL::Profile profile;
        bool debug;
        bool forwardCompatible;
    };
    OpenGL::Format compatibility;
    compatibility.majorVersion = 3;
    compatibility.minorVersion = 0;
    compatibility.profile = OpenGL::Profile::COMPATIBILITY;
    OpenGL::Format forward;
    forward.majorVersion = 3;
    forward.minorVersion = 2;
    forward.profile = OpenGL::Profile::CORE;
    forward.forwardCompatible = true;
    const Case cases[] = {
        {"the default, a legacy context", OpenGL::Format{}, 20, OpenGL::Profile::COMPATIBILITY, false, false},
        {"3.3 core with debug", coreDebug(), 33, OpenGL::Profile::CORE, true, false},
        {"3.0 compatibility", compatibility, 30, OpenGL::Profile::COMPATIBILITY, false, false},
        {"3.2 core, forward-compatible", forward, 32, OpenGL::Profile::CORE, false, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ViewWindow shown(each.request);
        ASSERT_TRUE(shown.opened);
        ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
        OpenGL::Format got = shown.view->getFormat();
        // A driver may give a later version than asked for: 4.5 reads as 45 and meets a request
        // for 33. Profile and flags have to match exactly.
        EXPECT_GE(got.majorVersion * 10 + got.minorVersion, each.version);
        EXPECT_EQ(got.profile, each.profile);
        EXPECT_EQ(got.debug, each.debug);
        EXPECT_EQ(got.forwardCompatible, each.forwardCompatible);
        EXPECT_TRUE(shown.view->getFailure() == "");
        // An error raised during create would otherwise wait for the first check of the program
        // that uses the view.
        shown.inContext([] { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "create leaves no error behind"; });
    }
}

TEST_F(OpenGLContextTest, ACoreProgramDrawsTheExpectedPixels)
{
    ViewWindow shown(coreDebug());
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    shown.inContext([] {
        drawCoreTriangle();
        // Rows count from the bottom, as GL has them: (60, 4) lies right of and below the
        // diagonal, (4, 60) left of and above it. Both are far enough from the edge for rounding
        // not to matter.
        EXPECT_EQ(backPixel(60, 4), (std::array<int, 4>{255, 255, 255, 255})) << "inside the triangle";
        EXPECT_EQ(backPixel(4, 60), (std::array<int, 4>{0, 0, 0, 255})) << "outside";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });
}

// A core context has no fixed pipeline: binding a fixed or texture shader, directly or through the shader
// stack, is refused before it touches GL; a compatibility context binds them. A `#version 330 core`
// program goes through the stack in both.
TEST_F(OpenGLContextTest, FixedShadersAreRefusedInACoreContext)
{
    // Both rounds ask for 3.3, so only the profile tells them apart.
    for (bool core : {true, false}) {
        SCOPED_TRACE(core ? "core" : "compatibility");
        OpenGL::Format format;
        format.majorVersion = 3;
        format.minorVersion = 3;
        format.profile = core ? OpenGL::Profile::CORE : OpenGL::Profile::COMPATIBILITY;
        ViewWindow shown(format);
        ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
        shown.inContext([&] {
            graphics3d::Context* context = shown.view->getRenderContext();
            EXPECT_EQ(context->isCoreProfile(), core);
            Pointer<graphics3d::FixedShader> fixed =
                Pointer<graphics3d::FixedShader>::adopt(new graphics3d::FixedShader(graphics3d::FixedShader::LIGHTING));
            Pointer<graphics3d::FixedShader> textured =
                Pointer<graphics3d::FixedShader>::adopt(new graphics3d::TextureShader());
            // The texture shader is held as a fixed shader, so one loop takes both through the
            // same calls.
            for (graphics3d::FixedShader* shader : {fixed.get(), textured.get()}) {
                if (core) {
                    EXPECT_THROW(shader->bind(), graphics3d::UnsupportedFeatureException);
                    // Caught by hand rather than with EXPECT_THROW because the text of the
                    // exception is checked as well.
                    try {
                        context->shaderStack.set(shader);
                        ADD_FAILURE() << "the stack took it";
                    } catch (const graphics3d::UnsupportedFeatureException& refused) {
                        std::string text = refused.toString().getText();
                        EXPECT_NE(text.find("core-profile"), std::string::npos) << text;
                    }
                    // A refused shader must not be left as the current one, or the stack would
                    // name a shader that GL does not have bound.
                    EXPECT_NE(context->shaderStack.current, shader);
                } else {
                    context->shaderStack.set(shader);
                    EXPECT_EQ(context->shaderStack.current, shader);
                }
                // In the core round this shows that the refusal came before any call that GL would
                // have rejected.
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            }
            auto program = Pointer<graphics3d::ProgrammableShader>::adopt(new graphics3d::ProgrammableShader());
            auto vertex = Pointer<graphics3d::VertexProgram>::adopt(graphics3d::VertexProgram::create(
                "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0, 1); }\n"));
            auto pixel = Pointer<graphics3d::PixelProgram>::adopt(
                graphics3d::PixelProgram::create("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n"));
            // Both stages are attached before link, which builds the program from what is attached
            // by then. Only a linked program can be made current.
            ASSERT_TRUE(program->attach(vertex.get()));
            ASSERT_TRUE(program->attach(pixel.get()));
            program->link();
            context->shaderStack.set(program.get());
            EXPECT_EQ(context->shaderStack.current, program.get());
            // Asks GL itself, since the stack's current member shows only what the stack has
            // noted.
            GLint used = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &used);
            EXPECT_NE(used, 0);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        });
    }
}

// The second create, with a request the display can meet, works in the same view.
TEST_F(OpenGLContextTest, AnImpossibleRequestFailsWithAReasonAndTheViewCanBeCreatedAgain)
{
    struct Case {
        int major, minor;
        OpenGL::Profile profile;
        int samples;
        const char* named; // in the reason
    };
    // The last case gives 0.0 as its version and expects the reason to name the samples, the only
    // demand left that cannot be met.
    const Case cases[] = {
        {9, 9, OpenGL::Profile::ANY, 0, "OpenGL 9.9 context"},
        {9, 0, OpenGL::Profile::CORE, 0, "OpenGL 9.0 core context"},
        {0, 0, OpenGL::Profile::ANY, 64, "64 samples"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.named);
        OpenGL::Format impossible;
        impossible.majorVersion = each.major;
        impossible.minorVersion = each.minor;
        impossible.profile = each.profile;
        impossible.samples = each.samples;
        ViewWindow shown(impossible);
        ASSERT_TRUE(shown.opened);
        // The view is made on the window's thread, so its fields are read only after this event
        // has arrived.
        ASSERT_TRUE(shown.recorder.waitFor("refused"));
        EXPECT_EQ(shown.view->getRenderContext(), nullptr);
        EXPECT_EQ(shown.view->getOpenGLContext(), nullptr);
        std::string reason = shown.view->getFailure().getText();
        EXPECT_NE(reason.find(each.named), std::string::npos) << reason;

        // Runs on the looper thread, where the view lives. The failed attempt is destroyed first,
        // then the default format replaces the whole impossible one, samples included, before the
        // second create.
        ASSERT_TRUE(shown.window->run([&] {
            shown.view->destroy();
            EXPECT_TRUE(shown.view->requestFormat(OpenGL::Format{}));
            EXPECT_TRUE(shown.view->create());
        }));
        EXPECT_NE(shown.view->getRenderContext(), nullptr);
        // The reason of the first attempt must not survive a create that worked.
        EXPECT_TRUE(shown.view->getFailure() == "");
        EXPECT_EQ(shown.view->getFormat().profile, OpenGL::Profile::COMPATIBILITY);
    }
}

// An invalid enum is reported once, to the view, on its thread, during the call; the default handler writes
// each distinct error to standard error once.
TEST_F(OpenGLContextTest, ADebugContextDeliversGlErrorsToTheViewOnItsThread)
{
    struct Case {
        const char* name;
        bool debug;
        std::size_t errors;
    };
    // The count is what one bad call delivers. Without the debug flag GL still records the error,
    // but the view hears nothing.
    for (const Case& each : {Case{"debug", true, 1}, Case{"no debug", false, 0}}) {
        SCOPED_TRACE(each.name);
        OpenGL::Format format;
        format.debug = each.debug;
        ViewWindow shown(format);
        ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
        EXPECT_EQ(shown.view->getFormat().debug, each.debug);
        std::string written;
        shown.inContext([&] {
            ::testing::internal::CaptureStderr();
            glEnable(0x7FFF);
            // Counted before the next call: a message that arrived later, from a driver thread,
            // would be missing here.
            EXPECT_EQ(shown.view->errors().size(), each.errors) << "delivered during the call";
            // The same error again. The view must get it a second time, while standard error keeps
            // its single line.
            glEnable(0x7FFF);
            written = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
            // A driver may hold more than one error flag, so a second read clears what the two bad
            // calls may have left.
            glGetError();
        });
        std::vector<ContextView::Delivered> errors = shown.view->errors();
        // Two calls make 2 messages with debug and 0 without. In the second case the loop below
        // has nothing to check, and front() is reached only when there is a message.
        ASSERT_EQ(errors.size(), each.errors * 2);
        for (const ContextView::Delivered& error : errors) {
            EXPECT_EQ(error.thread, shown.window->getThread());
            EXPECT_EQ(error.message.source, GLenum(GL_DEBUG_SOURCE_API));
            EXPECT_EQ(error.message.severity, GLenum(GL_DEBUG_SEVERITY_HIGH));
            EXPECT_FALSE(error.message.text.empty());
        }
        if (each.errors) {
            std::string line = "OpenGL error: " + errors.front().message.text + "\n";
            EXPECT_EQ(written, line) << "once per distinct message";
        } else {
            EXPECT_EQ(written, "");
        }
    }
}

// A texture made in the first window's context is drawn by the second window's view, which shares with it.
TEST_F(OpenGLContextTest, ASharedContextDrawsTheFirstWindowsTexture)
{
    // Declared before the sharing window and so destroyed after it: the view that shareWith points
    // to stays alive throughout.
    ViewWindow first(OpenGL::Format{});
    ASSERT_TRUE(first.created);
    GLuint texture = 0;
    first.inContext([&] {
        // The three colours differ, so swapped channels would show in the pixel read back.
        const unsigned char texel[4] = {40, 200, 120, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter wants mipmaps. With level 0 alone the texture would be
        // incomplete and its texel would not be drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Another context can rely on the texture's contents only once the commands that made it
        // have completed.
        glFinish();
    });
    ASSERT_NE(texture, 0u);

    OpenGL::Format sharing;
    sharing.shareWith = first.view.get();
    ViewWindow second(sharing);
    ASSERT_TRUE(second.created) << second.view->getFailure().getText();
    second.inContext([&] {
        // A name from glGenTextures counts as a texture only after its first binding, which took
        // place in the other context.
        EXPECT_EQ(glIsTexture(texture), GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The default format gives a compatibility context, which still has the fixed pipeline
        // used here. Its initial colour is white, and modulating the texel with white leaves it
        // unchanged.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // With the initial identity matrices the corners at -1 and 1 span the whole viewport, so
        // the pixel in the middle must show the single texel.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glFinish();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(backPixel(32, 32), (std::array<int, 4>{40, 200, 120, 255}));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });

    // Without sharing the name means nothing there.
    ViewWindow alone(OpenGL::Format{});
    ASSERT_TRUE(alone.created);
    alone.inContext([&] { EXPECT_EQ(glIsTexture(texture), GL_FALSE); });
}

TEST_F(OpenGLContextTest, SharingWithAViewThatHasNoContextIsRefusedWithAReason)
{
    Recorder recorder;
    // Not added to any window, so it is never created and has no context to share.
    auto never = make<ContextView>(recorder, OpenGL::Format{});
    OpenGL::Format sharing;
    sharing.shareWith = never.get();
    ViewWindow shown(sharing);
    ASSERT_TRUE(shown.recorder.waitFor("refused"));
    std::string reason = shown.view->getFailure().getText();
    EXPECT_NE(reason.find("share"), std::string::npos) << reason;
}

// The red of the diagonal's pixels, bottom-left to top-right, after the samples of the back buffer have been
// resolved into a framebuffer of one sample a pixel, as a display does.
std::vector<int> resolvedDiagonal()
{
    // Expects the window's framebuffer to be bound for reading, with the drawing already in its
    // back buffer.
    GLuint colour = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // Resolving samples needs source and target rectangles of the same size; scaling is not
    // allowed here.
    glBlitFramebuffer(0, 0, 64, 64, 0, 0, 64, 64, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Switched only after the blit, which has to read from the window. From here on backPixel
    // reads the resolved copy.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    std::vector<int> reds;
    // The first and last pixel of the diagonal are left out, which gives 62 values.
    for (int x = 1; x < 63; ++x)
        reds.push_back(backPixel(x, x)[0]);
    // Binds the window's framebuffer again for both reading and drawing before the temporary one
    // goes.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return reds;
}

// The margins let nearly black and nearly white count as pure. A pixel with two of its four
// samples covered resolves to about 128 and is found; an empty list gives false.
bool someBetween(const std::vector<int>& reds)
{
    for (int red : reds) {
        if (red > 10 && red < 245)
            return true;
    }
    return false;
}

// Four samples smooth the triangle's diagonal edge: some pixels along it lie between black and white, in
// the resolved samples and in what the window shows where that can be read. (Reading the multisampled back
// buffer itself gives one sample a pixel.)
TEST_F(OpenGLContextTest, FourSamplesSmoothAnEdge)
{
    InputDriver input; // before the swap: headless windows keep their frames from then on
    {
        ViewWindow single(coreDebug());
        ASSERT_TRUE(single.created);
        EXPECT_EQ(single.view->getFormat().samples, 0);
        single.inContext([] {
            drawCoreTriangle();
            // With one sample a pixel is either covered or not, so its red is 0 or 255 and nothing
            // lies between.
            EXPECT_FALSE(someBetween(resolvedDiagonal())) << "one sample a pixel";
        });
    }
    OpenGL::Format format = coreDebug();
    format.samples = 4;
    ViewWindow shown(format);
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    EXPECT_EQ(shown.view->getFormat().samples, 4);
    shown.inContext([] {
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        EXPECT_EQ(samples, 4);
        drawCoreTriangle();
        EXPECT_TRUE(someBetween(resolvedDiagonal())) << "the diagonal is jagged";
        // The window's framebuffer is bound again by now, so this drawing lands in the back buffer
        // that is swapped next.
        drawCoreTriangle();
        // Comes last, because the contents of the back buffer are undefined after a swap.
        platform::swapBuffers(platform::getCurrentDC());
    });
    ASSERT_TRUE(input.waitViewable(shown.view->getHandle()));
    // A reason given here means that this display cannot read the pixels of a GL child window. The
    // test then ends on the resolved samples alone.
    if (!input.glChildPixelsUnreadable().empty())
        return;
    std::vector<int> shownReds;
    // Window rows count from the top, so the row is mirrored: x = 1 reads row 62, x = 62 reads row
    // 1, the same diagonal as before. The shift binds tighter than the mask, so 0xFF8000 gives a
    // red of 0xFF.
    for (int x = 1; x < 63; ++x)
        shownReds.push_back(int(input.pixel(shown.view->getHandle(), x, 63 - x) >> 16 & 0xFF));
    EXPECT_TRUE(someBetween(shownReds)) << "the window shows a jagged diagonal";
}

// A linear 0.5 written to an sRGB framebuffer is stored encoded.
TEST_F(OpenGLContextTest, AnSrgbFramebufferEncodesWhatIsWritten)
{
    OpenGL::Format format;
    format.sRGB = true;
    ViewWindow shown(format);
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    EXPECT_TRUE(shown.view->getFormat().sRGB);
    shown.inContext([] {
        // GL encodes only while GL_FRAMEBUFFER_SRGB is enabled. The test does not enable it, so
        // the result also shows that the view has.
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        std::array<int, 4> pixel = backPixel(10, 10);
        // 1.055 * 0.5^(1 / 2.4) - 0.055 is about 0.735, which is 188 of 255. Stored without
        // encoding it would be about 128, far outside the tolerance.
        EXPECT_NEAR(pixel[0], 188, 2);
        EXPECT_NEAR(pixel[1], 188, 2);
        EXPECT_NEAR(pixel[2], 188, 2);
    });
    ViewWindow plain(OpenGL::Format{});
    EXPECT_FALSE(plain.view->getFormat().sRGB);
}

// Xvfb's server has no swap control: the view says so instead of claiming an interval. Off-screen EGL takes
// an interval and tells it back.
TEST_F(OpenGLContextTest, TheSwapIntervalIsSetWhereTheDisplayHasSwapControl)
{
    for (int interval : {0, 1}) {
        SCOPED_TRACE(interval);
        OpenGL::Format format;
        format.swapInterval = interval;
        ViewWindow shown(format);
        ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
        int got = shown.view->getFormat().swapInterval;
        bool answered = true;
        // Asks the platform directly, with the context current because the interval is set through
        // it. The answer is then held against what the view reported on its own.
        shown.inContext([&] { answered = platform::setSwapInterval(interval) == platform::TRUE; });
#if defined(_WIN32)
        EXPECT_TRUE(answered) << "the display takes the interval";
        EXPECT_GE(got, 0);
#else
        if (headless()) {
            // EGL keeps the interval within the config's range.
            EXPECT_TRUE(answered);
            EXPECT_GE(got, 0);
            // A request for 0 may come back as 1 where the range starts there. A request for 1 has
            // to come back as exactly 1.
            EXPECT_LE(got, std::max(interval, 1));
            if (interval == 1) {
                EXPECT_EQ(got, 1);
            }
        } else {
            EXPECT_FALSE(answered);
            // A negative value cannot be confused with 0, which is a valid interval that means no
            // waiting.
            EXPECT_EQ(got, -1);
        }
#endif
    }
}

} // namespace
} // namespace tessera::gui::test
