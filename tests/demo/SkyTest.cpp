// The sky cube map read from a DDS file, its shader and drawing, against real GL.

#include "Sky.h"
#include "CubeTextureShader.h"

#include "support/GeometryGlFixture.h"
#include "support/TempFolder.h"

#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/CommandList.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/CubeTexture.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/PlainShader.h>
#include <tessera/io/IOException.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tessera;
using namespace tessera::demo;
using namespace tessera::graphics3d;

namespace {

// Face colours in the order +X, -X, +Y, -Y, +Z, -Z (red, green, blue).
constexpr unsigned char FACE_COLOURS[6][3] = {{200, 0, 0},   {0, 200, 0},   {0, 0, 200},
                                              {200, 200, 0}, {0, 200, 200}, {200, 0, 200}};

// A DDS file of 32-bit BGRA pixels (Direct3D format 21): a cube map of six solid faces, or one plain image.
std::vector<unsigned char> ddsFile(unsigned size, bool cube)
{
    // Four bytes of signature and a header of 124 bytes come before the pixels. A cube map of size
    // 8 is therefore 128 + 6 * 8 * 8 * 4 = 1664 bytes long.
    std::vector<unsigned char> out(128, 0);
    // Writes the lowest byte first whatever the host's byte order: 0x20534444 is stored as 44 44
    // 53 20.
    auto put = [&out](int offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(0, 0x20534444);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000);
    put(12, size);
    put(16, size);
    put(76, 32);
    put(84, 21);
    put(88, 32);
    put(108, cube ? 0x1008 : 0x1000);
    // The plain image differs from the cube map only in these two capability fields and in having
    // one face of pixels, so the loader has to tell them apart by the header.
    put(112, cube ? 0x200 | 0xFC00 : 0);
    for (int face = 0; face < (cube ? 6 : 1); ++face)
        for (unsigned i = 0; i < size * size; ++i) {
            // Blue goes first, so the colours are read backwards: the +X face {200, 0, 0} becomes
            // the bytes 0, 0, 200, 255.
            out.push_back(FACE_COLOURS[face][2]);
            out.push_back(FACE_COLOURS[face][1]);
            out.push_back(FACE_COLOURS[face][0]);
            out.push_back(255);
        }
    return out;
}

class SkyTest : public GeometryGlFixture {
protected:
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        return folder.create(name, bytes);
    }

    // The centre pixel of the sky drawn with a view that turns by angle about y.
    std::vector<unsigned char> centreSeen(SkyModel& sky, float angle)
    {
        Context* context = Context::current();
        glViewport(0, 0, WIDTH, HEIGHT);
        context->matrixStack.setMode(GL_PROJECTION);
        glLoadIdentity();
        // The opening is narrow: one unit to each side at distance 10 is 100 units at distance
        // 1000, where a face of the sky reaches 1000 to each side. The centre pixel therefore lies
        // well inside a single face. The far plane at 2000 keeps the box from being clipped.
        glFrustum(-1.0, 1.0, -1.0, 1.0, 10.0, 2000.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float c = std::cos(angle), s = std::sin(angle);
        // Written row by row, with the offset (5, -7, 3) at the end of the rows. The viewer looks
        // along (s, 0, -c): an angle of 0 gives -z and a quarter turn gives +x. The offset is
        // small against the box, so it does not change which face is in the centre.
        const float view[16] = {c, 0, s, 5, 0, 1, 0, -7, -s, 0, c, 3, 0, 0, 0, 1};
        Pointer<ParameterBuffer> parameters = Pointer<ParameterBuffer>::adopt(sky.getParameterFormat()->createBuffer());
        std::memcpy(parameters->data(), view, sizeof view);
        sky.draw(parameters);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<unsigned char> pixels = readPixels();
        const unsigned char* p = pixelAt(pixels, WIDTH / 2, HEIGHT / 2);
        return {p[0], p[1], p[2]};
    }

    tessera::test::TempFolder folder{"tessera-sky"};
};

TEST_F(SkyTest, CubeTextureShaderNamesAndMask)
{
    Pointer<CubeTextureShader> shader = Pointer<CubeTextureShader>::adopt(new CubeTextureShader(0));
    EXPECT_EQ(shader->getClassName(), String("Object:Resource:Shader:FixedShader:CubeTextureShader"));
    EXPECT_EQ(shader->getArrayMask(), 0x1005u);
    EXPECT_EQ(shader->getFlags(), 0);
    CommandList list;
    shader->recordBind(list);
    // The count is of stored entries, not calls: each call takes one entry for itself and one for
    // each argument.
    EXPECT_EQ(list.getCount(), 2u + 2u + 4u); // three calls: one, one and three arguments
    // Without this the entries of the bind would be counted again with those of the unbind.
    list.clear();
    shader->recordUnbind(list);
    EXPECT_EQ(list.getCount(), 4u);
}

TEST_F(SkyTest, CreateSkyPutsTheCubeMapIntoTheSkysAppearance)
{
    // The path is a temporary string whose characters live until the end of this statement, which
    // covers the whole call.
    SkyModel* sky = createSky(write("sky.dds", ddsFile(8, true)).c_str());
    ASSERT_NE(sky, nullptr);
    // The caller gets the only reference, hence the release() at the end of the test.
    EXPECT_EQ(sky->getReferenceCount(), 1);
    EXPECT_EQ(sky->getBounds().axes[0].x, 1000.0f);
    Appearance* appearance = sky->getMesh()->getAppearance();
    ASSERT_NE(appearance, nullptr);
    EXPECT_NE(appearance, sky->getAppearance());   // the sky's own appearance is replaced
    EXPECT_EQ(appearance->getReferenceCount(), 1); // held by the mesh only
    ASSERT_NE(appearance->getShader(), nullptr);
    EXPECT_EQ(appearance->getShader()->getClassName(), String("Object:Resource:Shader:FixedShader:CubeTextureShader"));
    // The cast gives null for any other kind of texture, so the next check also proves the type.
    auto* cube = dynamic_cast<CubeTexture*>(appearance->getTexture(0));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->getWidth(), 8);
    for (int unit = 1; unit < 8; ++unit)
        EXPECT_EQ(appearance->getTexture(unit), nullptr);
    auto* material = dynamic_cast<ColourMaterial*>(appearance->getMaterial());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->ambient, Vector4<float>(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(material->diffuse, Vector4<float>(0.8f, 0.8f, 0.9f, 0.0f));
    EXPECT_EQ(material->specular, Vector4<float>(0.8f, 0.8f, 0.9f, 0.0f));
    EXPECT_EQ(material->shininess, 0.0f);
    sky->release();
}

TEST_F(SkyTest, BindingTheSkyEnablesTheCubeMapUntilAnotherShaderTakesOver)
{
    SkyModel* sky = createSky(write("sky.dds", ddsFile(4, true)).c_str());
    sky->getMesh()->getAppearance()->apply();
    // The cube map switch belongs to the active texture unit, so the unit is selected before it is
    // read. The texture coordinate array follows a separate selector, glClientActiveTexture.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);

    Pointer<PlainShader> plain = Pointer<PlainShader>::adopt(new PlainShader(7));
    // Setting another shader has to undo what the sky's shader switched on. Nothing in the test
    // disables it by hand.
    Context::current()->shaderStack.set(plain);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    sky->release();
}

// Looking down -z the viewer sees the face the reversed z selects, +Z; turned around, -Z; looking along -x
// or +x, the faces of x.
TEST_F(SkyTest, DrawnSkyShowsTheCubeFaces)
{
    SkyModel* sky = createSky(write("sky.dds", ddsFile(4, true)).c_str());
    auto colour = [](int face) { return std::vector<unsigned char>(FACE_COLOURS[face], FACE_COLOURS[face] + 3); };
    // The four angles look along -z, +z, -x and +x. With z reversed, the first two show faces 4
    // (+Z) and 5 (-Z), while x keeps its sign and shows faces 1 and 0.
    EXPECT_EQ(centreSeen(*sky, 0.0f), colour(4));
    EXPECT_EQ(centreSeen(*sky, 3.14159265f), colour(5));
    EXPECT_EQ(centreSeen(*sky, -1.57079633f), colour(1));
    EXPECT_EQ(centreSeen(*sky, 1.57079633f), colour(0));
    sky->release();
    glDisable(GL_CULL_FACE);
}

TEST_F(SkyTest, PlainImageIsNoCubeMap)
{
    EXPECT_THROW(createSky(write("flat.dds", ddsFile(8, false)).c_str()), TextureException);
}

TEST_F(SkyTest, NonPowerOfTwoFacesAreRefused)
{
    // Apart from its size of 6 this file is built like the cube maps of 4 and 8 that load in the
    // tests above, so the size alone is the reason for refusal.
    EXPECT_THROW(createSky(write("odd.dds", ddsFile(6, true)).c_str()), TextureException);
}

TEST_F(SkyTest, MissingFileThrowsAnIOException)
{
    EXPECT_THROW(createSky(folder.path("absent.dds").c_str()), io::IOException);
}

} // namespace
