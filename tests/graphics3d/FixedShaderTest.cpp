/*
 * Checks the two things a fixed shader controls: which client arrays are on and how lighting is
 * set. Array tests put shaders on the context's shader stack, which switches the arrays from one
 * shader's mask to the next and keeps the current mask in `arrayMask`. Lighting tests mostly call
 * `bind` and `unbind` directly and read GL back, or record the same calls into a `CommandList` and
 * look at its entries.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/PlainShader.h>
#include <tessera/object/Pointer.h>

using namespace tessera::graphics3d;
using tessera::Pointer;

using FixedShaderTest = RenderGlFixture;

namespace {

// GL keeps this switch per client texture unit, so the unit has to be selected before the query.
// The selection stays changed after the call.
bool textureCoordinatesOn(int unit)
{
    glClientActiveTexture(GL_TEXTURE0 + unit);
    return glIsEnabled(GL_TEXTURE_COORD_ARRAY);
}

// A fixed shader with an array mask of its own, as the demo's cube-map shader has.
Pointer<FixedShader> shaderWithMask(std::uint32_t mask)
{
    Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(0));
    shader->setArrayMask(mask);
    return shader;
}

} // namespace

TEST_F(FixedShaderTest, PlainShaderAfterTextureCoordinatesDisablesOnlyThem)
{
    // 0x1005 is 0x1 for positions, 0x4 for normals and 0x1000 for the texture coordinates of unit
    // 0.
    Pointer<FixedShader> textured = shaderWithMask(0x1005);
    Pointer<PlainShader> plain = Pointer<PlainShader>::adopt(new PlainShader(7));
    EXPECT_EQ(plain->getArrayMask(), 0x5u);
    context->shaderStack.set(textured);
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(textureCoordinatesOn(0));
    // From 0x1005 to 0x5 the masks differ in 0x1000 alone, so one array goes off and the other two
    // stay on.
    context->shaderStack.set(plain);
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(enabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(textureCoordinatesOn(0));
    EXPECT_EQ(context->shaderStack.arrayMask, 0x5u);
}

TEST_F(FixedShaderTest, EmptyMaskAfterPositionsAndNormalsDisablesBoth)
{
    Pointer<PlainShader> plain = Pointer<PlainShader>::adopt(new PlainShader(0));
    // An empty mask is a state like any other: it must switch off what the shader before it left
    // on.
    Pointer<FixedShader> none = shaderWithMask(0);
    context->shaderStack.set(plain);
    context->shaderStack.set(none);
    EXPECT_FALSE(enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(enabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(context->shaderStack.arrayMask, 0u);
}

TEST_F(FixedShaderTest, EveryArrayBitSwitchesItsArray)
{
    struct Case {
        std::uint32_t bit;
        GLenum array;
    };
    const Case cases[] = {{0x1, GL_VERTEX_ARRAY},
                          {0x4, GL_NORMAL_ARRAY},
                          {0x10, GL_COLOR_ARRAY},
                          {0x80, GL_FOG_COORDINATE_ARRAY},
                          {0x100, GL_EDGE_FLAG_ARRAY}};
    Pointer<FixedShader> none = shaderWithMask(0);
    for (const Case& c : cases) {
        Pointer<FixedShader> one = shaderWithMask(c.bit);
        context->shaderStack.set(one);
        EXPECT_TRUE(enabled(c.array)) << std::hex << c.bit;
        // Going back to the empty mask between cases makes each bit start with its array off.
        context->shaderStack.set(none);
        EXPECT_FALSE(enabled(c.array)) << std::hex << c.bit;
    }
    for (int unit = 0; unit < 8; ++unit) {
        // Units 0 to 7 take the bits from 0x1000 upwards; unit 3, for example, has 0x8000.
        Pointer<FixedShader> one = shaderWithMask(0x1000u << unit);
        context->shaderStack.set(one);
        // All eight units are read, so a bit that switches a neighbour's array as well is caught.
        for (int other = 0; other < 8; ++other)
            EXPECT_EQ(textureCoordinatesOn(other), other == unit) << unit << " " << other;
        context->shaderStack.set(none);
        EXPECT_FALSE(textureCoordinatesOn(unit));
    }
}

// NOTE: Mesa has no vertex weights; their bit is kept in the mask but switches nothing and raises no error.
TEST_F(FixedShaderTest, BitsWithoutASwitchableArrayAreKept)
{
    // The three bits add up to 0x61. The position bit is among them to show that the others do not
    // keep it from being switched.
    Pointer<FixedShader> odd = shaderWithMask(0x20 | 0x40 | 0x1);
    context->shaderStack.set(odd);
    EXPECT_EQ(context->shaderStack.arrayMask, 0x61u);
    EXPECT_TRUE(enabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FixedShaderTest, LightingFlags)
{
    struct Case {
        int flags;
        bool lighting;
        GLint twoSided;
        GLint localViewer;
    };
    // 0x1 turns lighting on, 0x2 makes it two-sided and 0x4 uses a local viewer. 0x5 is therefore
    // lit, one-sided, with a local viewer.
    const Case cases[] = {{0x3, true, 1, 0}, {0x7, true, 1, 1}, {0x5, true, 0, 1}, {0x1, true, 0, 0}};
    for (const Case& c : cases) {
        // Both settings start at the opposite of what is expected, so `bind` has to write the
        // zeros too and cannot rely on GL's defaults.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, !c.twoSided);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, !c.localViewer);
        Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(c.flags));
        shader->bind();
        EXPECT_EQ(enabled(GL_LIGHTING), c.lighting) << c.flags;
        EXPECT_EQ(integer(GL_LIGHT_MODEL_TWO_SIDE), c.twoSided) << c.flags;
        EXPECT_EQ(integer(GL_LIGHT_MODEL_LOCAL_VIEWER), c.localViewer) << c.flags;
        shader->unbind();
        EXPECT_FALSE(enabled(GL_LIGHTING)) << c.flags;
    }
}

TEST_F(FixedShaderTest, NoLightingFlagMeansNoGlCalls)
{
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    // 0x6 has both light model flags but lacks 0x1, and without that bit the others have no
    // effect. Lighting is on beforehand, so an `unbind` that disabled it would show.
    Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(0x6));
    shader->bind();
    shader->unbind();
    EXPECT_TRUE(enabled(GL_LIGHTING));
    EXPECT_EQ(integer(GL_LIGHT_MODEL_TWO_SIDE), 1);
    CommandList list;
    shader->recordBind(list);
    shader->recordUnbind(list);
    EXPECT_EQ(list.getCount(), 0u);
    // Switched off by hand, because this shader's `unbind` leaves it alone.
    glDisable(GL_LIGHTING);
}

TEST_F(FixedShaderTest, RecordsTheCallsOfBindAndUnbind)
{
    Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(0x3));
    CommandList bind;
    shader->recordBind(bind);
    // `glEnable` takes one argument and a call entry, each of the two `glLightModeli` calls two
    // arguments and a call entry: 2 + 3 + 3 = 8. The calls end at entries 1, 4 and 7.
    ASSERT_EQ(bind.getCount(), 2u + 3u + 3u);
    EXPECT_EQ(bind[0].value, std::uintptr_t(GL_LIGHTING));
    EXPECT_EQ(bind[1].value, reinterpret_cast<std::uintptr_t>(&glEnable));
    EXPECT_EQ(bind[2].value, std::uintptr_t(GL_LIGHT_MODEL_LOCAL_VIEWER));
    // The local viewer is written as 0, not left out, since 0x3 lacks 0x4.
    EXPECT_EQ(bind[3].value, 0u);
    EXPECT_EQ(bind[5].value, std::uintptr_t(GL_LIGHT_MODEL_TWO_SIDE));
    EXPECT_EQ(bind[6].value, 1u);
    EXPECT_EQ(bind[7].kind, CommandList::CALL);
    CommandList unbind;
    shader->recordUnbind(unbind);
    ASSERT_EQ(unbind.getCount(), 2u);
    EXPECT_EQ(unbind[1].value, reinterpret_cast<std::uintptr_t>(&glDisable));
}

TEST_F(FixedShaderTest, DestroyedWhileCurrentItUnbinds)
{
    FixedShader* shader = new FixedShader(0x1);
    // The stack takes no reference of its own, so the `release` below destroys the shader while it
    // is current. It must then unbind and clear `current`, or the stack would keep a dangling
    // pointer.
    context->shaderStack.set(shader);
    ASSERT_TRUE(enabled(GL_LIGHTING));
    shader->release();
    EXPECT_FALSE(enabled(GL_LIGHTING));
    EXPECT_EQ(context->shaderStack.current, nullptr);
}

TEST_F(FixedShaderTest, ClassNames)
{
    Pointer<PlainShader> plain = Pointer<PlainShader>::adopt(new PlainShader(7));
    EXPECT_EQ(plain->getClassName(), "Object:Resource:Shader:FixedShader:PlainShader");
    EXPECT_EQ(plain->getFlags(), 7);
    EXPECT_EQ(plain->getConstants().getCount(), 0u);
    EXPECT_EQ(plain->getConstants().getClassName(), "Object:ConstantList");
}
