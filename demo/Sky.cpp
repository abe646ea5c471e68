/*
 * Builds the sky box by decoding a file to an image, making a cube texture of it and hanging that
 * texture, a material and a shader on the model's mesh. A Pointer adopts each object as it is
 * made, so an exception at a later step releases what already exists. The file is loaded inside
 * reportFailure, which names it on standard error and lets the exception go on.
 */
#include "Sky.h"

#include "CubeTextureShader.h"
#include "Report.h"

#include <tessera/graphics/Image.h>
#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/CubeTexture.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <GL/glew.h>

namespace tessera::demo {

using namespace graphics3d;

namespace {

constexpr float SKY_SIZE = 1000.0f;
constexpr unsigned SKY_RESOLUTION = 20;

CubeTexture* loadCubeTexture(const char* path)
{
    // Only a regular file: a pipe or a device could block the reading for good. Shared for reading, so that
    // other programs may read it meanwhile.
    Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(
        io::SystemFile::open(path, io::SystemFile::READ | io::SystemFile::SHARE_READ | io::SystemFile::REGULAR));
    // Declared outside the block so that the image outlives the translator, which is released
    // before the texture is made.
    Pointer<graphics::Image> chain;
    {
        Pointer<graphics::TranslatorDDS> translator =
            Pointer<graphics::TranslatorDDS>::adopt(new graphics::TranslatorDDS());
        chain = Pointer<graphics::Image>::adopt(translator->read(file->getInputStream(), -1));
    }
    CubeTexture* texture = CubeTexture::create(chain, -2);
    // Minification reads the base level alone, since GL_NEAREST uses no mipmaps.
    texture->setFilters(GL_NEAREST, GL_LINEAR);
    return texture;
}

} // namespace

SkyModel* createSky(const char* skyFile)
{
    Pointer<SkyModel> sky = Pointer<SkyModel>::adopt(new SkyModel(SkyModel::BOX, SKY_SIZE, SKY_RESOLUTION));
    Pointer<CubeTexture> texture =
        Pointer<CubeTexture>::adopt(reportFailure(skyFile, [skyFile] { return loadCubeTexture(skyFile); }));

    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
    material->setAmbient(1.0f, 1.0f, 1.0f, 0.0f);
    material->setDiffuse(0.8f, 0.8f, 0.9f, 0.0f);
    material->setSpecular(0.8f, 0.8f, 0.9f, 0.0f);
    material->setEmission(0.0f, 0.0f, 0.0f, 0.0f);
    material->setShininess(0.0f);

    Pointer<Appearance> appearance = Pointer<Appearance>::adopt(new Appearance());
    Pointer<CubeTextureShader> shader = Pointer<CubeTextureShader>::adopt(new CubeTextureShader(0));
    appearance->setShader(shader);
    // The film's appearance takes its second texture from this slot 0, so moving the cube map to
    // another slot would affect the film too.
    appearance->setTexture(0, texture);
    appearance->setMaterial(material);
    sky->getMesh()->setAppearance(appearance);

    // The local Pointer gives up its count on return; this extra one is the count the caller
    // receives.
    sky->retain();
    return sky;
}

} // namespace tessera::demo
