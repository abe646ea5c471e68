/*
 * Checks how materials and lights reach GL. A material or light is filled in, applied, and then
 * read back from GL's own state; a material can also record its calls into a `CommandList`, whose
 * entries are compared one by one. The last test goes through the context's light stack, which
 * enables the light that `apply` alone leaves disabled.
 */
#include "support/RenderGlFixture.h"

#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/object/Pointer.h>

#include <cstring>

using namespace tessera::graphics3d;
using tessera::Pointer;

using MaterialLightTest = RenderGlFixture;

namespace {

// `EXPECT_FLOAT_EQ` allows a few units in the last place, so values may pass through GL with
// slight rounding.
void expectColour(const float* actual, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(actual[0], r);
    EXPECT_FLOAT_EQ(actual[1], g);
    EXPECT_FLOAT_EQ(actual[2], b);
    EXPECT_FLOAT_EQ(actual[3], a);
}

} // namespace

TEST_F(MaterialLightTest, ColourMaterialAppliesBothFacesAndTheCurrentColour)
{
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial);
    // Each property gets values of its own, so one sent under another's name would show.
    material->setAmbient(1.0f, 0.5f, 0.25f, 0.0f);
    const float diffuse[4] = {0.8f, 0.8f, 0.9f, 1.0f};
    material->setDiffuse(diffuse);
    material->setSpecular(0.1f, 0.2f, 0.3f, 0.4f);
    material->setEmission(0.0f, 0.0f, 0.1f, 0.0f);
    material->setShininess(32.0f);
    material->apply();

    float value[4];
    // GL keeps the material of each face apart, so both are read.
    for (GLenum face : {GL_FRONT, GL_BACK}) {
        glGetMaterialfv(face, GL_AMBIENT, value);
        expectColour(value, 1.0f, 0.5f, 0.25f, 0.0f);
        glGetMaterialfv(face, GL_DIFFUSE, value);
        expectColour(value, 0.8f, 0.8f, 0.9f, 1.0f);
        glGetMaterialfv(face, GL_SPECULAR, value);
        expectColour(value, 0.1f, 0.2f, 0.3f, 0.4f);
        glGetMaterialfv(face, GL_EMISSION, value);
        expectColour(value, 0.0f, 0.0f, 0.1f, 0.0f);
        glGetMaterialfv(face, GL_SHININESS, value);
        EXPECT_FLOAT_EQ(value[0], 32.0f);
    }
    EXPECT_EQ(integer(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
    EXPECT_EQ(integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
    // `apply` chooses the parameters that would follow the current colour but leaves the following
    // itself off.
    EXPECT_FALSE(enabled(GL_COLOR_MATERIAL));
    glGetFloatv(GL_CURRENT_COLOR, value);
    // The current colour is the ambient one. With colour following off, it does not overwrite the
    // diffuse colour read above.
    expectColour(value, 1.0f, 0.5f, 0.25f, 0.0f);
}

TEST_F(MaterialLightTest, ColourMaterialRecordsItsSevenCalls)
{
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial);
    material->setShininess(2.0f);
    CommandList list;
    EXPECT_TRUE(material->record(list));
    // Five calls of three arguments, one of two, one of one: 7 calls and 18 arguments.
    ASSERT_EQ(list.getCount(), 25u);
    EXPECT_EQ(list[0].kind, CommandList::ARGUMENT);
    EXPECT_EQ(list[0].value, std::uintptr_t(GL_FRONT_AND_BACK));
    EXPECT_EQ(list[1].value, std::uintptr_t(GL_AMBIENT));
    // The entry holds the address of the material's own colour, not its four numbers, so the list
    // depends on the material staying alive.
    EXPECT_EQ(list[2].value, reinterpret_cast<std::uintptr_t>(material->ambient.getData()));
    EXPECT_EQ(list[3].kind, CommandList::CALL);
    EXPECT_EQ(list[3].value, reinterpret_cast<std::uintptr_t>(&glMaterialfv));
    // glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2.0f): the float goes by its bits.
    float shininess = 0;
    // An entry is as wide as a pointer; the float's bits are in its lower 32, and `memcpy` takes
    // them over without converting the number.
    std::uint32_t bits = static_cast<std::uint32_t>(list[18].value);
    std::memcpy(&shininess, &bits, sizeof shininess);
    // A call of three arguments fills four entries, so the fifth one starts at 16: face, name,
    // value, and the function at 19.
    EXPECT_EQ(list[17].value, std::uintptr_t(GL_SHININESS));
    EXPECT_FLOAT_EQ(shininess, 2.0f);
    EXPECT_EQ(list[19].value, reinterpret_cast<std::uintptr_t>(&glMaterialf));
    // Two arguments at 20 and 21, then the function; the last call has one argument at 23 and its
    // function at 24.
    EXPECT_EQ(list[22].value, reinterpret_cast<std::uintptr_t>(&glColorMaterial));
    EXPECT_EQ(list[23].value, reinterpret_cast<std::uintptr_t>(material->ambient.getData()));
    EXPECT_EQ(list[24].kind, CommandList::CALL);
    EXPECT_EQ(list[24].value, reinterpret_cast<std::uintptr_t>(&glColor4fv));
}

TEST_F(MaterialLightTest, PlainMaterialRecordsNothing)
{
    Pointer<Material> material = Pointer<Material>::adopt(new Material);
    CommandList list;
    // False tells the caller that the material has put nothing into the list.
    EXPECT_FALSE(material->record(list));
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_EQ(material->getClassName(), "Object:Resource:Material");
}

TEST_F(MaterialLightTest, PointLightDefaultsAndApply)
{
    Pointer<PointLight> light = Pointer<PointLight>::adopt(new PointLight);
    expectColour(light->ambient.getData(), 0.1f, 0.1f, 0.1f, 0.0f);
    expectColour(light->diffuse.getData(), 1.0f, 1.0f, 1.0f, 0.0f);
    expectColour(light->specular.getData(), 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(light->getClassName(), "Object:Resource:Light:PointLight");

    light->position = {1.0f, 2.0f, 3.0f};
    light->linearAttenuation = 0.5f;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(10.0f, 0.0f, 0.0f);
    light->apply(3);
    // Resetting the matrix before reading shows that GL moved the position when the light was
    // applied: x is 1 + 10 = 11, and the reset does not undo it.
    glLoadIdentity();

    float value[4];
    glGetLightfv(GL_LIGHT3, GL_AMBIENT, value);
    expectColour(value, 0.1f, 0.1f, 0.1f, 0.0f);
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, value);
    expectColour(value, 1.0f, 1.0f, 1.0f, 0.0f);
    // A positional light, moved by the model-view matrix current when it was applied.
    glGetLightfv(GL_LIGHT3, GL_POSITION, value);
    expectColour(value, 11.0f, 2.0f, 3.0f, 1.0f);
    glGetLightfv(GL_LIGHT3, GL_LINEAR_ATTENUATION, value);
    EXPECT_FLOAT_EQ(value[0], 0.5f);
    glGetLightfv(GL_LIGHT3, GL_SPOT_CUTOFF, value);
    // In GL a cutoff of 180 degrees means no cone: the light shines in all directions.
    EXPECT_FLOAT_EQ(value[0], 180.0f);
    EXPECT_FALSE(enabled(GL_LIGHT3)) << "enabling is the light stack's job";
}

TEST_F(MaterialLightTest, DestroyingALightInSlotZeroDisablesIt)
{
    PointLight* light = new PointLight;
    context->lightStack.set(0, light);
    ASSERT_TRUE(enabled(GL_LIGHT0));
    // The slot holds no reference, so this destroys the light, which must disable GL_LIGHT0 and
    // empty its slot.
    light->release();
    EXPECT_FALSE(enabled(GL_LIGHT0));
    EXPECT_EQ(context->lightStack.lights[0], nullptr);
    // The new light may get the freed address. Were the old pointer still in the slot, the two
    // could be taken for the same light and the enabling skipped.
    Pointer<PointLight> next = Pointer<PointLight>::adopt(new PointLight);
    context->lightStack.set(0, next);
    EXPECT_TRUE(enabled(GL_LIGHT0));
}
