#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/object/Pointer.h>

#include <GL/glew.h>

namespace tessera::graphics3d {

// The steps texture creation shares between 2-D and cube textures: format lookup, pixel transfer set-up,
// power-of-two resizing, name generation, the levels rule and the per-image upload. Used only inside the
// texture factories, with the render context current.
class TextureUpload {
public:
    // The GL formats of an upload.
    struct Triple {
        // Internal format.
        GLint internal;
        // Pixel format of the data.
        GLenum format;
        // Component type of the data.
        GLenum type;
    };

    // Looks up the GL triple (TypeException without one), sets up pixel transfer and brings the head
    // image to power-of-two sides (a resized head stands alone: the rest of the chain is dropped).
    TextureUpload(graphics::Image* chain, GLenum target, int levels);
    ~TextureUpload();

    TextureUpload(const TextureUpload&) = delete;
    TextureUpload& operator=(const TextureUpload&) = delete;

    // Generates and binds the texture name on unit 0 and applies the levels rule (TextureException on a
    // GL error).
    void generate();
    // Uploads one image to a level of a target (the 2-D target or a cube face); TextureException naming the
    // level, the face and the GL error when GL refuses it.
    void upload(GLenum imageTarget, int level, graphics::Image* image);
    // Checks the GL error flag after the uploads and hands the name over (TextureException on an error).
    GLuint finish();
    // Deletes the name after a failure, so that nothing is left behind, and throws the exception.
    [[noreturn]] void fail();

    // The head image to upload, resized when needed.
    graphics::Image* first() const { return images.get(); }
    // Levels to upload (after generate()).
    int getLevels() const { return levels; }
    // The most levels the levels rule uploads: 1 for -2, 256 for -1, n for n.
    int levelLimit() const;
    // "+X", "-X", ... for a cube face target.
    static const char* faceName(GLenum imageTarget);

private:
    void loadColourMaps(graphics::Image* image);

    Pointer<graphics::Image> images;
    Triple triple;
    GLenum target;
    int levels;
    GLuint name = 0;
    // Whether the context is of the core profile.
    bool core = false;
    // An alpha format kept in the red channel (core profile), swizzled back to alpha.
    bool alphaInRed = false;
    // Levels of -2 in a core-profile context: built from level 0 once it is uploaded.
    bool generateAfterwards = false;
};

} // namespace tessera::graphics3d
