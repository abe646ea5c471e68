/*
 * Runs Appearance against a real GL context and compares what apply() leaves in GL with what the
 * context's texture, shader and material stacks record as current. Members are set on the
 * appearance first and take effect at apply(). The counting shader and material note their calls,
 * so a repeated apply() can be told from a first one. Objects start with one reference, which
 * adopt() takes over without adding another.
 */
#include "CountingResources.h"
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

using namespace tessera::graphics3d;
using tessera::Pointer;

using AppearanceTest = RenderGlFixture;

namespace {

// Returns a raw pointer carrying its first reference, so the caller has to adopt it. The new
// texture stays bound on whichever unit was active.
Texture2D* makeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return new Texture2D(name);
}

// GL answers this query for the active unit, so the unit is switched first and is not switched
// back.
GLint bindingOnUnit(int unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

} // namespace

TEST_F(AppearanceTest, OnlyUnitThreeIsBound)
{
    // Created before the clearing loop, because makeTexture() leaves its texture bound.
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(makeTexture());
    // Leave every unit with nothing bound, unknown to the texture stack.
    for (int unit = 0; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The raw GL calls above bypass the stack, so its record is cleared by hand to agree with
        // GL.
        context->textureStack.textures[unit] = nullptr;
    }
    Pointer<Appearance> appearance = Pointer<Appearance>::adopt(new Appearance);
    appearance->setTexture(3, texture);
    appearance->apply();
    for (int unit = 0; unit < 8; ++unit) {
        EXPECT_EQ(bindingOnUnit(unit), unit == 3 ? GLint(texture->getGlName()) : 0) << unit;
        EXPECT_EQ(context->textureStack.textures[unit], unit == 3 ? texture.get() : nullptr) << unit;
    }
}

TEST_F(AppearanceTest, AppliesShaderThenMaterialThroughTheStacks)
{
    // Declared before the shader, which is given its address, so that it is destroyed after it.
    std::vector<std::string> journal;
    Pointer<CountingShader> shader = Pointer<CountingShader>::adopt(new CountingShader("shader", 0x5, &journal));
    Pointer<CountingMaterial> material = Pointer<CountingMaterial>::adopt(new CountingMaterial);
    Pointer<Appearance> appearance = Pointer<Appearance>::adopt(new Appearance);
    appearance->setShader(shader);
    appearance->setMaterial(material);
    appearance->apply();
    // The second call finds the same shader and material current, so neither the journal nor the
    // applied count may grow.
    appearance->apply();
    EXPECT_EQ(journal, std::vector<std::string>{"shader bind vertex-on"});
    EXPECT_EQ(material->applied, 1);
    EXPECT_EQ(context->shaderStack.current, shader.get());
    EXPECT_EQ(context->materialStack.current, material.get());
}

TEST_F(AppearanceTest, NullMembersLeaveTheirStateAlone)
{
    Pointer<CountingMaterial> material = Pointer<CountingMaterial>::adopt(new CountingMaterial);
    context->materialStack.set(material);
    Pointer<Appearance> empty = Pointer<Appearance>::adopt(new Appearance);
    empty->apply();
    EXPECT_EQ(context->materialStack.current, material.get());
    EXPECT_EQ(context->shaderStack.current, nullptr);
}

TEST_F(AppearanceTest, HoldsAReferenceToEachMember)
{
    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(makeTexture());
    Pointer<CountingMaterial> material = Pointer<CountingMaterial>::adopt(new CountingMaterial);
    // Held raw so that release() can destroy it before the final counts are read.
    Appearance* appearance = new Appearance;
    appearance->setTexture(0, texture);
    appearance->setTexture(7, texture);
    appearance->setMaterial(material);
    // Three references: the local pointer, slot 0 and slot 7.
    EXPECT_EQ(texture->getReferenceCount(), 3);
    EXPECT_EQ(material->getReferenceCount(), 2);
    appearance->setTexture(7, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 2);
    // Index 9 is out of range: nothing is stored and no reference is taken, as the final count of
    // 1 confirms.
    appearance->setTexture(9, texture);
    EXPECT_EQ(appearance->getTexture(9), nullptr);
    EXPECT_EQ(appearance->getClassName(), "Object:Resource:Appearance");
    appearance->release();
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_EQ(material->getReferenceCount(), 1);
}
