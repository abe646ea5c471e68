/*
 * These tests cover the parts of the models that work without an OpenGL context, so they use the
 * plain TEST macro and no fixture. They build skies of type EMPTY and films without a relaxator,
 * then read back names, parameter formats, bounds and materials.
 */
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/SkyModel.h>
#include <tessera/graphics3d/SpringModel.h>
#include <tessera/graphics3d/TypeCode.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

// What needs no OpenGL: models without geometry, names, formats and bounds.
TEST(ModelTest, ClassNames)
{
    SkyModel sky(SkyModel::EMPTY, 10.0f, 2);
    SpringModel film(0, 0, 0.0f);
    EXPECT_EQ(sky.getClassName(), String("Object:Resource:Model:SkyModel"));
    EXPECT_EQ(film.getClassName(), String("Object:Resource:Model:DynamicModel:SpringModel"));
    EXPECT_FALSE(sky.isAnimated());
    EXPECT_FALSE(film.isAnimated());
}

TEST(ModelTest, ParameterFormatIsOneMatrix)
{
    SkyModel sky(SkyModel::EMPTY, 10.0f, 2);
    SpringModel film(0, 0, 0.0f);
    for (const Model* model : {static_cast<const Model*>(&sky), static_cast<const Model*>(&film)}) {
        const ParameterFormat& format = *model->getParameterFormat();
        ASSERT_EQ(format.components.getCount(), 1u);
        EXPECT_STREQ(format.components[0].name, "position");
        EXPECT_EQ(format.components[0].typeCode, TYPE_MATRIX4);
        EXPECT_EQ(format.components[0].offset, 0);
        // A matrix is 16 floats of 4 bytes, which makes 64.
        EXPECT_EQ(format.total, 64u);
        EXPECT_EQ(model->getJoints().getCount(), 0u);
    }
}

TEST(ModelTest, SetParameterFormatDropsRemovedComponents)
{
    SpringModel film(0, 0, 0.0f);
    ParameterFormat format;
    // Type code 0 marks a removed component. It adds nothing to the total and is gone from the
    // format that the model keeps.
    format.add("gone", 0, 0);
    format.add("position", TYPE_MATRIX4, 0);
    format.add("colour", TYPE_FLOAT3, 64);
    film.setParameterFormat(format);
    const ParameterFormat& kept = *film.getParameterFormat();
    ASSERT_EQ(kept.components.getCount(), 2u);
    EXPECT_STREQ(kept.components[0].name, "position");
    EXPECT_STREQ(kept.components[1].name, "colour");
    // 64 bytes for the matrix and 12 for the three floats; the removed entry counts for 0.
    EXPECT_EQ(kept.total, 76u);
}

TEST(ModelTest, Bounds)
{
    SkyModel sky(SkyModel::EMPTY, 1000.0f, 20);
    const Bounds& b = sky.getBounds();
    EXPECT_EQ(b.centre, Vector3<float>(0.0f, 0.0f, 0.0f));
    // The axes reach from the centre to the edge, so they are as long as the size passed in, and
    // an EMPTY sky has them too.
    EXPECT_EQ(b.axes[0], Vector3<float>(1000.0f, 0.0f, 0.0f));
    EXPECT_EQ(b.axes[2], Vector3<float>(0.0f, 0.0f, 1000.0f));

    SpringModel film(0, 0, 0.0f);
    const Bounds& empty = film.getBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(empty.axes[i], Vector3<float>(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(empty.axisLengthsSquared[i], 0.0f);
    }
}

TEST(ModelTest, SkyMaterialAndShader)
{
    SkyModel sky(SkyModel::EMPTY, 10.0f, 2);
    EXPECT_EQ(sky.getMesh()->getAppearance(), sky.getAppearance());
    EXPECT_EQ(sky.getAppearance()->getMaterial(), sky.getMaterial());
    EXPECT_EQ(sky.getMaterial()->ambient.z, 0.1f);
    EXPECT_EQ(sky.getMaterial()->diffuse.z, 0.5f);
    // Bit 0x1 asks for the vertex array and 0x4 for the normals.
    EXPECT_EQ(sky.getAppearance()->getShader()->getArrayMask(), 0x5u);
    EXPECT_EQ(sky.getMesh()->getBufferCount(), 0u);
    EXPECT_EQ(sky.getMesh()->getIndices(), nullptr);
}

TEST(ModelTest, UnknownSkyTypeThrowsTypeException)
{
    // The values lie just above, just below and far outside the known types.
    for (int type : {3, -1, 99}) {
        try {
            SkyModel sky(type, 1.0f, 2);
            // FAIL returns from the test, so a type that is accepted ends the loop before the
            // later ones are tried.
            FAIL() << type;
        } catch (const TypeException& e) {
            EXPECT_EQ(e.toString(), String("TypeException"));
        }
    }
}

TEST(ModelTest, FilmOfAnotherKindHasNoRelaxator)
{
    // The size arguments are not zero here, so it is the kind 2 that leaves the film without a
    // relaxator. The update call must then cope with the null pointer and add no vertices.
    SpringModel film(2, 50, 5.0f);
    EXPECT_EQ(film.getRelaxator(), nullptr);
    film.update();
    EXPECT_EQ(film.getVertices().getCount(), 0u);
    EXPECT_EQ(film.getMesh()->getPrimitive(), 4u);
    EXPECT_EQ(film.getMaterial()->diffuse.y, 0.2f);
}

} // namespace
