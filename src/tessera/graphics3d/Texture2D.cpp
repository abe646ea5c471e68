/*
 * Builds a 2-D texture by passing an image chain through TextureUpload and wrapping the GL name
 * that comes out.
 */
#include <tessera/graphics3d/Texture2D.h>

#include <tessera/graphics3d/TextureUpload.h>

namespace tessera::graphics3d {

Texture2D::Texture2D(std::uint32_t glName) : Texture(glName, GL_TEXTURE_2D)
{
    // The base constructor left this texture bound, which both size queries rely on.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
}

Texture2D* Texture2D::create(graphics::Image* image, int levels)
{
    TextureUpload upload(image, GL_TEXTURE_2D, levels);
    upload.generate();
    int level = 0;
    for (graphics::Image* current = upload.first(); current && level < upload.getLevels();
         current = current->getNext(), ++level)
        upload.upload(GL_TEXTURE_2D, level, current);
    // finish gives up the name, so upload's destructor does not delete the texture.
    return new Texture2D(upload.finish());
}

} // namespace tessera::graphics3d
