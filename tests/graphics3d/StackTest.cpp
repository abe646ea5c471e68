/*
 * Checks the stacks through which the render context remembers what was last set, so that setting
 * the same thing again costs no GL call. The counting resources record each apply, unapply or
 * bind, while the GL state is queried directly or changed behind a stack's back to show whether a
 * call got through. The stacks hold no reference of their own: destroying a resource must empty
 * its entries, or a later set could be compared with a dead pointer.
 */
#include "CountingResources.h"
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

using namespace tessera::graphics3d;
using tessera::Pointer;

using StackTest = RenderGlFixture;

namespace {

// A GL texture object with one level of the given target, wrapped.
Texture* makeTexture(GLenum target)
{
    // The name is bound on whichever unit is active, without telling the texture stack.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    const unsigned char pixel[4] = {255, 255, 255, 255};
    if (target == GL_TEXTURE_CUBE_MAP) {
        // A cube map takes its images through six face targets with consecutive values, so adding
        // the face number to the first one reaches them all.
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return new Texture(name, target);
    }
    glTexImage2D(target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return new Texture2D(name);
}

// Bindings belong to a texture unit, so the unit has to be selected before the query. It stays
// selected afterwards, and later plain GL calls in the tests act on it.
GLint bindingOnUnit(int unit, GLenum binding)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
}

// Tells whether a target is enabled on the unit; like bindingOnUnit, it leaves that unit active.
bool enabledOnUnit(int unit, GLenum target)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    return glIsEnabled(target);
}

} // namespace

TEST_F(StackTest, ModeStackAppliesOnlyAChangedMode)
{
    Pointer<CountingMode> a = Pointer<CountingMode>::adopt(new CountingMode);
    Pointer<CountingMode> b = Pointer<CountingMode>::adopt(new CountingMode);
    context->modeStack.set(a);
    context->modeStack.set(a);
    EXPECT_EQ(a->applied, 1);
    EXPECT_EQ(a->unapplied, 0);
    context->modeStack.set(b);
    EXPECT_EQ(a->unapplied, 1);
    EXPECT_EQ(b->applied, 1);
    // A null mode is ignored: b stays current and is not unapplied.
    context->modeStack.set(nullptr);
    EXPECT_EQ(context->modeStack.current, b.get());
    EXPECT_EQ(b->unapplied, 0);
}

TEST_F(StackTest, DestroyedModeLeavesTheStack)
{
    CountingMode* mode = new CountingMode;
    context->modeStack.set(mode);
    // Drops the only reference, so the mode is destroyed while it is still current.
    mode->release();
    EXPECT_EQ(context->modeStack.current, nullptr);
    // The new mode may be allocated at the address of the old one; a stale entry would then look
    // unchanged and the apply would be skipped.
    Pointer<CountingMode> next = Pointer<CountingMode>::adopt(new CountingMode);
    context->modeStack.set(next);
    EXPECT_EQ(next->applied, 1);
}

TEST_F(StackTest, MaterialStackAppliesOnlyAChangedMaterial)
{
    Pointer<CountingMaterial> a = Pointer<CountingMaterial>::adopt(new CountingMaterial);
    Pointer<CountingMaterial> b = Pointer<CountingMaterial>::adopt(new CountingMaterial);
    context->materialStack.set(a);
    context->materialStack.set(a);
    EXPECT_EQ(a->applied, 1);
    context->materialStack.set(b);
    EXPECT_EQ(b->applied, 1);
    // The stack did not keep the material alive, so clearing the last pointer destroys it and
    // empties the entry.
    b = nullptr;
    EXPECT_EQ(context->materialStack.current, nullptr);
    context->materialStack.set(a);
    EXPECT_EQ(a->applied, 2);
}

TEST_F(StackTest, LightStackEnablesASlotOnceAndDisablesItWhenItsLightGoes)
{
    Pointer<CountingLight> first = Pointer<CountingLight>::adopt(new CountingLight);
    CountingLight* second = new CountingLight;
    // The slot must start disabled, or the check after the first set would prove nothing.
    ASSERT_FALSE(enabled(GL_LIGHT0));
    context->lightStack.set(0, first);
    EXPECT_TRUE(enabled(GL_LIGHT0));
    EXPECT_EQ(first->applied, std::vector<int>{0});
    context->lightStack.set(0, first);
    EXPECT_EQ(first->applied.size(), 1u);

    // Replacing the light of an occupied slot applies the new one without enabling again.
    glDisable(GL_LIGHT0);
    context->lightStack.set(0, second);
    EXPECT_EQ(second->applied, std::vector<int>{0});
    EXPECT_FALSE(enabled(GL_LIGHT0));

    // Enabled by hand again so that the disable caused by the destruction can be seen.
    glEnable(GL_LIGHT0);
    second->release();
    EXPECT_EQ(context->lightStack.lights[0], nullptr);
    EXPECT_FALSE(enabled(GL_LIGHT0));
    context->lightStack.set(0, first);
    EXPECT_TRUE(enabled(GL_LIGHT0));
    // Once for the first set and once here; the repeated set in between added nothing.
    EXPECT_EQ(first->applied.size(), 2u);
}

TEST_F(StackTest, LightInTwoSlotsLeavesBoth)
{
    CountingLight* light = new CountingLight;
    context->lightStack.set(2, light);
    // Entries are compared slot by slot, so a light already in slot 2 is still applied for slot 5.
    context->lightStack.set(5, light);
    EXPECT_EQ(light->applied, (std::vector<int>{2, 5}));
    EXPECT_TRUE(enabled(GL_LIGHT2));
    EXPECT_TRUE(enabled(GL_LIGHT5));
    // Removal has to visit all slots; stopping at the first match would leave a dead pointer in
    // slot 5.
    light->release();
    EXPECT_EQ(context->lightStack.lights[2], nullptr);
    EXPECT_EQ(context->lightStack.lights[5], nullptr);
    EXPECT_FALSE(enabled(GL_LIGHT2));
    EXPECT_FALSE(enabled(GL_LIGHT5));
}

TEST_F(StackTest, LightStackIgnoresSlotsOutsideTheEight)
{
    Pointer<CountingLight> light = Pointer<CountingLight>::adopt(new CountingLight);
    // Valid slots run from 0 to 7, so 8 and -1 are the nearest values outside on either side.
    context->lightStack.set(8, light);
    context->lightStack.set(-1, light);
    EXPECT_TRUE(light->applied.empty());
}

TEST_F(StackTest, MatrixStackSelectsOnlyAChangedMode)
{
    context->matrixStack.setMode(GL_PROJECTION);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(context->matrixStack.mode, GLenum(GL_PROJECTION));
    // Changed behind the cache's back: selecting the cached mode again makes no GL call.
    glMatrixMode(GL_TEXTURE);
    context->matrixStack.setMode(GL_PROJECTION);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_TEXTURE);
    context->matrixStack.setMode(GL_MODELVIEW);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(StackTest, MatrixStackLoadsRowMajorMatrices)
{
    context->matrixStack.setMode(GL_MODELVIEW);
    // Row-major with the translation at the end of each row, in elements 3, 7 and 11. GL returns
    // columns, which puts it in 12, 13 and 14; without the transposition the 1 would turn up in
    // loaded[3].
    const float translation[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    context->matrixStack.load(translation);
    float loaded[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    EXPECT_FLOAT_EQ(loaded[12], 1.0f);
    EXPECT_FLOAT_EQ(loaded[13], 2.0f);
    EXPECT_FLOAT_EQ(loaded[14], 3.0f);
    EXPECT_FLOAT_EQ(loaded[3], 0.0f);
}

TEST_F(StackTest, TextureStackBindsOnlyAChangedTexture)
{
    Pointer<Texture> texture = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_2D));
    context->textureStack.set(1, texture);
    EXPECT_EQ(context->textureStack.textures[1], texture.get());
    EXPECT_EQ(bindingOnUnit(1, GL_TEXTURE_BINDING_2D), GLint(texture->getGlName()));
    // Unbinds on unit 1, which bindingOnUnit left active. The stack still records the texture, so
    // the next set skips the bind and the 0 remains.
    glBindTexture(GL_TEXTURE_2D, 0);
    context->textureStack.set(1, texture);
    EXPECT_EQ(bindingOnUnit(1, GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(StackTest, TextureStackMovesAnEnabledTargetAlong)
{
    Pointer<Texture> flat = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_2D));
    Pointer<Texture> cube = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_CUBE_MAP));
    context->textureStack.set(1, flat);
    // The enable goes to the active unit, so this relies on set having left unit 1 selected.
    glEnable(GL_TEXTURE_2D);
    context->textureStack.set(1, cube);
    EXPECT_FALSE(enabledOnUnit(1, GL_TEXTURE_2D));
    EXPECT_TRUE(enabledOnUnit(1, GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(context->textureStack.targets[1], GLenum(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(bindingOnUnit(1, GL_TEXTURE_BINDING_CUBE_MAP), GLint(cube->getGlName()));
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// The target is recorded and the texture bound either way, but enabling is only carried over from
// the old target, never started by the stack here.
TEST_F(StackTest, TextureStackEnablesNothingWhenTheOldTargetWasOff)
{
    Pointer<Texture> flat = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_2D));
    Pointer<Texture> cube = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_CUBE_MAP));
    context->textureStack.set(1, flat);
    context->textureStack.set(1, cube);
    EXPECT_FALSE(enabledOnUnit(1, GL_TEXTURE_2D));
    EXPECT_FALSE(enabledOnUnit(1, GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(context->textureStack.targets[1], GLenum(GL_TEXTURE_CUBE_MAP));
}

// Wrapping a cube map binds it on unit 0, but unit 0 still records the 2-D target: the entry must not
// claim the cube, or the next set of it would be skipped and never enable its target.
TEST_F(StackTest, WrappedCubeMapStillReachesGlOnUnitZero)
{
    Pointer<Texture> flat = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_2D));
    context->textureStack.set(0, flat);
    // The enable below must land on unit 0.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    Pointer<Texture> cube = Pointer<Texture>::adopt(makeTexture(GL_TEXTURE_CUBE_MAP));
    context->textureStack.set(0, cube);
    EXPECT_TRUE(enabledOnUnit(0, GL_TEXTURE_CUBE_MAP));
    EXPECT_FALSE(enabledOnUnit(0, GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_CUBE_MAP);
}

// Both shaders write to one journal, which shows the order across them: the first is unbound while
// the vertex array is still off, and the second is bound once it is on. The repeated sets leave no
// entry.
TEST_F(StackTest, ShaderStackUnbindsThenSwitchesArraysThenBinds)
{
    // Declared before the shaders so that it outlives them, since they write through its address.
    std::vector<std::string> journal;
    Pointer<CountingShader> first = Pointer<CountingShader>::adopt(new CountingShader("first", 0x0, &journal));
    Pointer<CountingShader> second = Pointer<CountingShader>::adopt(new CountingShader("second", 0x1, &journal));
    context->shaderStack.set(first);
    context->shaderStack.set(first);
    context->shaderStack.set(second);
    context->shaderStack.set(second);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first bind vertex-off", "first unbind vertex-off", "second bind vertex-on"}));
    EXPECT_EQ(context->shaderStack.arrayMask, 0x1u);
}

TEST_F(StackTest, DestroyedShaderLeavesTheStackUnbound)
{
    std::vector<std::string> journal;
    CountingShader* shader = new CountingShader("gone", 0x1, &journal);
    context->shaderStack.set(shader);
    shader->release();
    EXPECT_EQ(context->shaderStack.current, nullptr);
    Pointer<CountingShader> next = Pointer<CountingShader>::adopt(new CountingShader("next", 0x1, &journal));
    context->shaderStack.set(next);
    // Compares only the last entry, so whatever the destroyed shader wrote while going does not
    // matter here.
    EXPECT_EQ(journal.back(), "next bind vertex-on");
}
