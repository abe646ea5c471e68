/*
 * Builds a cube map from a linked chain of images, six per level in the order of the face table,
 * then wraps the finished texture name in an object that reads its size and clamps at the edges.
 */
#include <tessera/graphics3d/CubeTexture.h>

#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/TextureUpload.h>

namespace tessera::graphics3d {

namespace {

constexpr GLenum faces[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

} // namespace

CubeTexture::CubeTexture(std::uint32_t glName) : Texture(glName, GL_TEXTURE_CUBE_MAP)
{
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_HEIGHT, &height);
    wrapS = GL_CLAMP_TO_EDGE;
    wrapT = GL_CLAMP_TO_EDGE;
    wrapR = GL_CLAMP_TO_EDGE;
    sendSampling();
}

CubeTexture* CubeTexture::create(graphics::Image* chain, int levels)
{
    TextureUpload upload(chain, GL_TEXTURE_CUBE_MAP, levels);
    if (!GLEW_VERSION_1_3 && !GLEW_ARB_texture_cube_map)
        throw UnsupportedFeatureException();
    upload.generate();
    graphics::Image* current = upload.first();
    // Running out between levels just ends the loop, running out inside one throws: with two
    // levels, 6 images fill level 0 and stop, while 8 throw at the third face of level 1.
    for (int level = 0; current && level < upload.getLevels(); ++level)
        for (GLenum face : faces) {
            if (!current)
                throw TextureException();
            upload.upload(face, level, current);
            current = current->getNext();
        }
    return new CubeTexture(upload.finish());
}

} // namespace tessera::graphics3d
