// A built mesh drawn with a texture, a material, a light and a shader through its appearance, checked on
// the pixels of the frame.

#include "support/GeometryGlFixture.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/graphics3d/Texture2D.h>

#include <cstring>

using namespace tessera::graphics3d;

class TexturedMeshGlTest : public GeometryGlFixture {
protected:
    void SetUp() override
    {
        GeometryGlFixture::SetUp();
        glViewport(0, 0, WIDTH, HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, WIDTH, 0, HEIGHT, -200, 200);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // A quad over the whole frame facing +z, texture coordinates (0, 0) to (1, 1), as two indexed triangles.
    static VertexMesh* buildQuad(Appearance* appearance)
    {
        MeshBuilder builder;
        builder.setAttributes(0x1005);
        const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (const auto& corner : corners) {
            MeshBuilder::Vertex v;
            v.position = {corner[0] * WIDTH, corner[1] * HEIGHT, 0.0f};
            v.normal = {0.0f, 0.0f, 1.0f};
            v.texCoord[0] = corner[0];
            v.texCoord[1] = corner[1];
            builder.vertices.pushBack(v);
        }
        for (unsigned index : {0u, 1u, 2u, 2u, 1u, 3u})
            builder.indices.pushBack(index);
        builder.appearance = appearance;
        return builder.build();
    }

    // 2 x 2 texels, bottom row first: red, green; blue, white.
    static Texture2D* makeTexture()
    {
        auto* image = new tessera::graphics::Bitmap(tessera::graphics::RGBA8, 2, 2);
        const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        std::memcpy(image->lock(), texels, sizeof texels);
        image->unlock();
        Texture2D* texture = Texture2D::create(image, 1);
        image->release();
        return texture;
    }
};

TEST_F(TexturedMeshGlTest, LitTexturedQuadShowsItsTexelsShadedByTheLight)
{
    Context* context = Context::current();
    Texture2D* texture = makeTexture();
    ASSERT_NE(texture, nullptr);
    auto* material = new ColourMaterial();
    material->setDiffuse(1, 1, 1, 1);
    auto* shader = new FixedShader(FixedShader::LIGHTING);
    shader->setArrayMask(0x1005); // positions, normals and unit 0's texture coordinates
    auto* appearance = new Appearance();
    appearance->setMaterial(material);
    appearance->setShader(shader);
    appearance->setTexture(0, texture);
    auto* light = new PointLight();
    light->ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    light->specular = {0.0f, 0.0f, 0.0f, 0.0f};
    light->position = {32.0f, 32.0f, 100.0f};
    context->lightStack.set(0, light);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);

    VertexMesh* mesh = buildQuad(appearance);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(dynamic_cast<IndexMesh*>(mesh), nullptr);
    mesh->draw();
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<unsigned char> frame = readPixels();

    // Each quadrant shows its texel, modulated by the diffuse light.
    const unsigned char* red = pixelAt(frame, 20, 20);
    const unsigned char* green = pixelAt(frame, 44, 20);
    const unsigned char* blue = pixelAt(frame, 20, 44);
    const unsigned char* white = pixelAt(frame, 44, 44);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 10);
    EXPECT_LT(red[2], 10);
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[0], 10);
    EXPECT_GT(blue[2], 200);
    EXPECT_LT(blue[1], 10);
    EXPECT_GT(white[0], 200);
    EXPECT_GT(white[1], 200);
    EXPECT_GT(white[2], 200);
    // Lighting is per vertex: every corner sees the light at cos = 100 / |(32, 32, 100)|, about 0.91.
    EXPECT_NEAR(white[0], 232, 6);
    EXPECT_NEAR(red[0], 232, 6);

    // Moved behind the quad, the light leaves the (one-sided) front face dark.
    glClear(GL_COLOR_BUFFER_BIT);
    light->position = {32.0f, 32.0f, -100.0f};
    light->apply(0);
    mesh->draw();
    glFinish();
    frame = readPixels();
    EXPECT_LT(pixelAt(frame, 44, 44)[0], 10);
    EXPECT_LT(pixelAt(frame, 20, 20)[0], 10);

    // Leave the context with no arrays enabled and lighting and texturing off for the other tests.
    auto* neutral = new FixedShader(0);
    context->shaderStack.set(neutral);
    glDisable(GL_TEXTURE_2D);
    mesh->release();
    appearance->release();
    light->release();
    material->release();
    shader->release();
    texture->release();
    neutral->release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
