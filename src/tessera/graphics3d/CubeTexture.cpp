/*
 * Builds cube-map textures from a linked chain of images and wraps existing cube-map objects.
 * Creation validates the whole chain first, then generates the GL texture, uploads face by face
 * and hands the finished name to the constructor. Checking and uploading walk the chain in the
 * same order, so the upload can rely on what the check established.
 */
#include <tessera/graphics3d/CubeTexture.h>

#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/TextureUpload.h>

#include <cstdio>

namespace tessera::graphics3d {

namespace {

// The order is the chain's order: image level * 6 + face, counted from 0, so image 9 is the -Y
// face of level 1.
constexpr GLenum faces[6] = {
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
};

template <typename... Values>
[[noreturn]] void refuse(const char* pattern, Values... values)
{
    // A longer message is cut to 239 characters plus the terminator.
    char reason[240];
    std::snprintf(reason, sizeof reason, pattern, values...);
    throw TextureException(reason);
}

// Before any GL object is made: every level to upload has six square faces. A head that had to be resized
// stands alone, so it cannot make a cube.
void checkFaces(const TextureUpload& upload, graphics::Image* chain)
{
    graphics::Image* current = upload.first();
    if (current != chain)
        refuse("The cube map's faces are %d x %d pixels, no power of two: resized, the first face would stand "
               "alone, and a cube map needs six faces per level.",
               chain->getWidth(), chain->getHeight());
    // A chain may end between levels but not within one: 12 images pass even if more levels are
    // allowed, while 8 fail with 2 faces of level 1.
    for (int level = 0; current && level < upload.levelLimit(); ++level)
        for (int face = 0; face < 6; ++face, current = current->getNext()) {
            if (!current)
                refuse("The cube map's chain ends after %d faces of level %d; each level needs six (+X, -X, +Y, "
                       "-Y, +Z, -Z).",
                       face, level);
            if (current->getWidth() != current->getHeight())
                refuse("Face %s of level %d of the cube map is %d x %d pixels; cube faces must be square.",
                       TextureUpload::faceName(faces[face]), level, current->getWidth(), current->getHeight());
        }
}

} // namespace

CubeTexture::CubeTexture(std::uint32_t glName) : Texture(glName, GL_TEXTURE_CUBE_MAP)
{
    // Level sizes are queried per face, because GL does not accept GL_TEXTURE_CUBE_MAP itself as a
    // target here.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_HEIGHT, &height);
    // With repeating, filtering at a face's border would blend in texels from its opposite edge
    // and show seams.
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
    // Must precede generate, so that a refused chain leaves no GL texture behind.
    checkFaces(upload, chain);
    upload.generate();
    graphics::Image* current = upload.first();
    for (int level = 0; current && level < upload.getLevels(); ++level)
        for (GLenum face : faces) {
            // No null test on current is made inside a level; checkFaces has already ruled out a
            // partial one.
            upload.upload(face, level, current);
            current = current->getNext();
        }
    return new CubeTexture(upload.finish());
}

} // namespace tessera::graphics3d
