/*
 * These tests check that a Mode's fields reach OpenGL by reading the state back with glGet calls.
 * Each test that applies a Mode sets fields on a fresh one, or leaves the defaults, calls apply
 * and compares what the context then reports. The first test disturbs the context beforehand, so
 * state that apply left alone would show up as a mismatch.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/Mode.h>
#include <tessera/object/Pointer.h>

using tessera::Pointer;
using tessera::graphics3d::Mode;

using ModeTest = RenderGlFixture;

namespace {

GLboolean boolean(GLenum name)
{
    GLboolean value = GL_FALSE;
    glGetBooleanv(name, &value);
    return value;
}

} // namespace

TEST_F(ModeTest, DefaultModeApplied)
{
    // Start from the opposite of every default, so that each value read back was sent by apply.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // A default Mode writes no depth, so GL_TRUE is the opposite here, although it is also the
    // initial value in OpenGL.
    glDepthMask(GL_TRUE);
    glDepthRange(0.25, 0.5);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_SUBTRACT);
    glBlendColor(1, 1, 1, 1);
    glEnable(GL_ALPHA_TEST);

    Pointer<Mode> mode = Pointer<Mode>::adopt(new Mode);
    mode->apply();

    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (GLboolean channel : mask)
        EXPECT_EQ(channel, GL_TRUE);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(boolean(GL_DEPTH_WRITEMASK), GL_FALSE);
    float range[2];
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_FLOAT_EQ(range[0], 0.0f);
    EXPECT_FLOAT_EQ(range[1], 1.0f);
    EXPECT_FALSE(enabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0);
    EXPECT_EQ(integer(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_KEEP);
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_EQUATION), GL_FUNC_ADD);
    float colour[4];
    glGetFloatv(GL_BLEND_COLOR, colour);
    for (float c : colour)
        EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_FALSE(enabled(GL_ALPHA_TEST));
}

TEST_F(ModeTest, OnlyOneZeroSwitchesBlendingOff)
{
    struct Case {
        GLenum source;
        GLenum destination;
        bool blending;
    };
    // With factors ONE and ZERO the result is source × 1 + destination × 0, which is the source
    // itself, so blending can be off. ZERO and ZERO also drops the destination but gives black, so
    // it still needs blending.
    const Case cases[] = {
        {GL_ONE, GL_ZERO, false},
        {GL_ONE, GL_ONE, true},
        {GL_ZERO, GL_ZERO, true},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
    };
    // One Mode serves all the cases, so the second case also proves that apply turns blending on
    // again after the first turned it off.
    Pointer<Mode> mode = Pointer<Mode>::adopt(new Mode);
    for (const Case& c : cases) {
        mode->blendSrc = c.source;
        mode->blendDst = c.destination;
        mode->apply();
        EXPECT_EQ(enabled(GL_BLEND), c.blending) << std::hex << c.source << " " << c.destination;
        // The factors are compared only while blending is on; for ONE and ZERO the test leaves
        // open whether they are sent.
        if (c.blending) {
            EXPECT_EQ(integer(GL_BLEND_SRC), GLint(c.source));
            EXPECT_EQ(integer(GL_BLEND_DST), GLint(c.destination));
        }
    }
}

TEST_F(ModeTest, TestsSwitchOnWithTheirFunctions)
{
    Pointer<Mode> mode = Pointer<Mode>::adopt(new Mode);
    // OFF disables the depth test, yet depthWrite must still reach the depth mask on its own.
    mode->depthFunc = Mode::OFF;
    mode->depthWrite = true;
    mode->stencilFunc = GL_EQUAL;
    mode->stencilRef = 3;
    // The compare mask and the write mask share no bits, so swapping the two would fail below.
    mode->stencilMask = 0x0F;
    mode->stencilWriteMask = 0xF0;
    mode->stencilPass = GL_REPLACE;
    mode->alphaFunc = GL_GREATER;
    mode->alphaRef = 0.5f;
    mode->colourMask[1] = false;
    // The blend factors keep their defaults, which leave blending off; the equation must be sent
    // all the same.
    mode->blendEquation = GL_FUNC_REVERSE_SUBTRACT;
    mode->apply();

    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_EQ(boolean(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_TRUE(enabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(integer(GL_STENCIL_REF), 3);
    EXPECT_EQ(integer(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_EQ(integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    float reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_FLOAT_EQ(reference, 0.5f);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(integer(GL_BLEND_EQUATION), GL_FUNC_REVERSE_SUBTRACT);
}

TEST_F(ModeTest, ClassName)
{
    Pointer<Mode> mode = Pointer<Mode>::adopt(new Mode);
    EXPECT_EQ(mode->getClassName(), "Object:Resource:Mode");
    EXPECT_EQ(mode->getName(), "");
    mode->setName("sky");
    EXPECT_EQ(mode->getName(), "sky");
}
