#include "support/RenderGlFixture.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Camera.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/FixedShader.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/object/Pointer.h>

#include <cmath>

using namespace tessera::graphics3d;
using tessera::Pointer;
using tessera::graphics::Bitmap;
using tessera::graphics::Image;

using DrawTest = RenderGlFixture;

namespace {

// Position, normal and texture coordinates of unit 0, interleaved.
struct Vertex {
    float position[3];
    float normal[3];
    float texture[2];
};

// A square facing the viewer, half as wide as the view, on the plane z = −2.
constexpr Vertex square[4] = {
    {{-1, -1, -2}, {0, 0, 1}, {0, 0}},
    {{1, -1, -2}, {0, 0, 1}, {1, 0}},
    {{1, 1, -2}, {0, 0, 1}, {1, 1}},
    {{-1, 1, -2}, {0, 0, 1}, {0, 1}},
};

Pointer<Image> redImage()
{
    Bitmap* bitmap = new Bitmap(tessera::graphics::RGB8, 4, 4);
    unsigned char* pixels = bitmap->lock();
    for (int i = 0; i < 16; ++i) {
        pixels[3 * i] = 255;
        pixels[3 * i + 1] = 0;
        pixels[3 * i + 2] = 0;
    }
    return Pointer<Image>::adopt(bitmap);
}

} // namespace

// The whole road of a frame through the caches: camera, mode, light, then an appearance with a lit
// fixed-function shader, a white material and a red texture on unit 0, drawn from client arrays.
TEST_F(DrawTest, TexturedLitSquareComesOutRedOnBlue)
{
    glViewport(0, 0, WIDTH, HEIGHT);
    Pointer<Camera> camera = Pointer<Camera>::adopt(new Camera);
    camera->near = 1.0f;
    camera->far = 10.0f;
    camera->left = -1.0f;
    camera->bottom = -1.0f;
    camera->width = 2.0f;
    camera->height = 2.0f;
    camera->apply();
    context->matrixStack.setMode(GL_MODELVIEW);
    glLoadIdentity();

    // Cleared before the mode is set: a default mode does not write depth, so it masks the depth clear too.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Pointer<Mode> mode = Pointer<Mode>::adopt(new Mode);
    context->modeStack.set(mode);
    Pointer<PointLight> light = Pointer<PointLight>::adopt(new PointLight);
    light->ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    context->lightStack.set(0, light);

    Pointer<Texture2D> texture = Pointer<Texture2D>::adopt(Texture2D::create(redImage(), -1));
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial);
    material->setDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
    Pointer<FixedShader> shader = Pointer<FixedShader>::adopt(new FixedShader(FixedShader::LIGHTING));
    shader->setArrayMask(0x1005);
    Pointer<Appearance> appearance = Pointer<Appearance>::adopt(new Appearance);
    appearance->setShader(shader);
    appearance->setMaterial(material);
    appearance->setTexture(0, texture);

    appearance->apply();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), square[0].position);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), square[0].normal);
    glClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), square[0].texture);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisable(GL_TEXTURE_2D);

    std::vector<unsigned char> frame = readPixels();
    const unsigned char* centre = pixelAt(frame, WIDTH / 2, HEIGHT / 2);
    // Lit per vertex from the eye: every corner sees the light at N·L = 2/√6, the texture keeps only red.
    const int lit = static_cast<int>(255.0 * 2.0 / std::sqrt(6.0) + 0.5);
    EXPECT_NEAR(centre[0], lit, 3);
    EXPECT_LT(centre[1], 3);
    EXPECT_LT(centre[2], 3);
    const unsigned char* corner = pixelAt(frame, WIDTH / 4 + 1, HEIGHT / 4 + 1);
    EXPECT_NEAR(corner[0], lit, 3);
    const unsigned char* outside = pixelAt(frame, 2, 2);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[2], 255);
}
