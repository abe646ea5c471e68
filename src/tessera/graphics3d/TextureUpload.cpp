#include <tessera/graphics3d/TextureUpload.h>

#include <tessera/graphics/FilterResize.h>
#include <tessera/graphics/Palette.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/Texture.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace tessera::graphics3d {

namespace {

using graphics::Image;
using graphics::PixelFormat;

constexpr int ALL_LEVELS = -1;
constexpr int GENERATED_LEVELS = -2;
constexpr int MAXIMUM_LEVELS = 256;

std::optional<TextureUpload::Triple> tripleOf(PixelFormat format)
{
    switch (format) {
    case graphics::INDEX8:
        return TextureUpload::Triple{1, GL_COLOR_INDEX, GL_UNSIGNED_BYTE};
    case graphics::ALPHA8:
        return TextureUpload::Triple{GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
    case graphics::RGB5A1:
        // The pixels are X1R5G5B5 words as DDS files store them (blue in the low bits). NOTE: the 5-5-5-1
        // packing with three-component GL_RGB is refused by GL (GL_INVALID_OPERATION).
        return TextureUpload::Triple{GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case graphics::RGB565:
        return TextureUpload::Triple{GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case graphics::RGB16:
        return TextureUpload::Triple{GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT};
    case graphics::BGR16:
        return TextureUpload::Triple{GL_RGB16, GL_BGR, GL_UNSIGNED_SHORT};
    case graphics::ALPHA16:
        return TextureUpload::Triple{GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT};
    case graphics::DUDV8:
        // NOTE: Mesa has no ATI bump-map formats; without them the format has no usable triple.
        if (!GLEW_ATI_envmap_bumpmap)
            return std::nullopt;
        return TextureUpload::Triple{GL_DU8DV8_ATI, GL_DUDV_ATI, GL_BYTE};
    case graphics::RGB8:
        return TextureUpload::Triple{GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE};
    case graphics::BGR8:
        return TextureUpload::Triple{GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    case graphics::RGBA8:
        return TextureUpload::Triple{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case graphics::BGRA8:
        return TextureUpload::Triple{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case graphics::RGBA16:
        return TextureUpload::Triple{GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT};
    case graphics::BGRA16:
        return TextureUpload::Triple{GL_RGBA16, GL_BGRA, GL_UNSIGNED_SHORT};
    default:
        return std::nullopt;
    }
}

// A core-profile context has no pixel transfer maps, only the unpack layout.
void setPixelTransfer(bool indexed, bool core)
{
    if (!core) {
        glPixelTransferi(GL_MAP_COLOR, indexed ? 1 : 0);
        glPixelTransferi(GL_MAP_STENCIL, 0);
    }
    if (indexed) {
        glPixelTransferi(GL_INDEX_SHIFT, 0);
        glPixelTransferi(GL_INDEX_OFFSET, 0);
    }
    glPixelStorei(GL_UNPACK_SWAP_BYTES, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

const char* kindOf(GLenum target)
{
    return target == GL_TEXTURE_CUBE_MAP ? "cube map" : "2-D texture";
}

// A refusal with its reason, from a printf pattern.
template <typename... Values>
[[noreturn]] void refuse(const char* pattern, Values... values)
{
    char reason[240];
    std::snprintf(reason, sizeof reason, pattern, values...);
    throw TextureException(reason);
}

GLint maximumSize(GLenum target)
{
    GLint size = 0;
    glGetIntegerv(target == GL_TEXTURE_CUBE_MAP ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

} // namespace

TextureUpload::TextureUpload(Image* chain, GLenum target, int requestedLevels) : target(target), levels(requestedLevels)
{
    // Zero levels would answer a texture without a single image (0 x 0, drawn as white or not at all).
    if (levels == 0 || levels < GENERATED_LEVELS)
        refuse("levels %d: a %s needs 1 level or more, -1 for the whole chain or -2 for levels GL builds.", levels,
               kindOf(target));
    // The render context also makes sure the extension loader has run before its flags are read.
    if (!chain)
        refuse("No image was given to make a %s of.", kindOf(target));
    Context* context = Context::current();
    if (!context)
        refuse("The calling thread has no render context to make a %s in.", kindOf(target));
    core = context->isCoreProfile();
    std::optional<Triple> found = tripleOf(chain->getFormat());
    if (!found)
        throw TypeException();
    triple = *found;
    if (chain->getFormat() == graphics::INDEX8)
        Context::requireFixedPipeline("A colour-index (INDEX8) texture");
    if (core && triple.format == GL_ALPHA) {
        // Alpha formats are gone from the core profile: the alpha is kept in red and read back as alpha.
        triple.internal = triple.internal == GL_ALPHA16 ? GL_R16 : GL_R8;
        triple.format = GL_RED;
        alphaInRed = true;
    }
    setPixelTransfer(chain->getFormat() == graphics::INDEX8, core);

    std::int32_t width = chain->getWidth();
    std::int32_t height = chain->getHeight();
    if (width < 1 || height < 1)
        refuse("The image for the %s is %d x %d pixels; a texture needs at least one pixel.", kindOf(target), width,
               height);
    std::int64_t powerWidth = Texture::powerOfTwo(width);
    std::int64_t powerHeight = Texture::powerOfTwo(height);
    // Checked before resizing, which would allocate the power-of-two picture first.
    const GLint maximum = maximumSize(target);
    if (powerWidth > maximum || powerHeight > maximum)
        refuse("The %s of %d x %d pixels (%lld x %lld as powers of two) is larger than the GL maximum of %d.",
               kindOf(target), width, height, static_cast<long long>(powerWidth), static_cast<long long>(powerHeight),
               maximum);
    if (powerWidth == width && powerHeight == height) {
        images = chain;
        return;
    }
    graphics::FilterResize resize(static_cast<std::int32_t>(powerWidth), static_cast<std::int32_t>(powerHeight));
    Image* resized = resize.apply(chain);
    // The resize filter has no loop for some pixel sizes (64-bit pixels): there is no image to upload.
    if (!resized)
        throw TypeException();
    images = Pointer<Image>::adopt(resized);
}

TextureUpload::~TextureUpload()
{
    if (name != 0) {
        glDeleteTextures(1, &name);
        if (Context* context = Context::current())
            context->textureStack.textures[0] = nullptr;
    }
    // Colour mapping left on would also map every later pixel transfer, reads included.
    if (triple.format == GL_COLOR_INDEX)
        glPixelTransferi(GL_MAP_COLOR, 0);
}

void TextureUpload::generate()
{
    GlSupport::clearErrors();
    glGenTextures(1, &name);
    if (GLenum error = GlSupport::takeError()) {
        name = 0;
        refuse("Generating the name of a %s failed with %s.", kindOf(target), GlSupport::errorName(error));
    }
    // Unit 0 is where the new texture is wrapped and recorded; binding it on whatever unit happens to be
    // active would replace that unit's texture behind the texture stack's back.
    if (glActiveTexture)
        glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, name);
    if (GLenum error = GlSupport::takeError())
        refuse("Binding the new %s failed with %s.", kindOf(target), GlSupport::errorName(error));

    if (alphaInRed) {
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // A core-profile context has no GL_GENERATE_MIPMAP: finish builds the levels from level 0 instead.
    bool canGenerate = !core && (GLEW_VERSION_1_4 || GLEW_SGIS_generate_mipmap);
    generateAfterwards = core && levels == GENERATED_LEVELS;
    if (levels == GENERATED_LEVELS) {
        if (canGenerate)
            glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    } else if (levels == ALL_LEVELS) {
        if (canGenerate)
            glTexParameteri(target, GL_GENERATE_MIPMAP, GL_FALSE);
    }
    levels = levelLimit();
}

int TextureUpload::levelLimit() const
{
    if (levels == GENERATED_LEVELS)
        return 1;
    if (levels == ALL_LEVELS)
        return MAXIMUM_LEVELS;
    return levels;
}

const char* TextureUpload::faceName(GLenum imageTarget)
{
    switch (imageTarget) {
    case GL_TEXTURE_CUBE_MAP_POSITIVE_X:
        return "+X";
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_X:
        return "-X";
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Y:
        return "+Y";
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Y:
        return "-Y";
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Z:
        return "+Z";
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Z:
        return "-Z";
    default:
        return "";
    }
}

void TextureUpload::upload(GLenum imageTarget, int level, Image* image)
{
    // Every image is read with the head's pixel layout; another layout would be read past its pixels.
    if (image->getFormat() != images->getFormat())
        throw TypeException();
    if (triple.format == GL_COLOR_INDEX)
        loadColourMaps(image);
    unsigned char* pixels = image->lock();
    if (pixels)
        image->setLocked(true);
    glTexImage2D(imageTarget, level, triple.internal, image->getWidth(), image->getHeight(), 0, triple.format,
                 triple.type, pixels);
    image->unlock();
    image->setLocked(false);
    if (GLenum error = GlSupport::takeError()) {
        if (imageTarget == GL_TEXTURE_2D)
            refuse("Uploading level %d (%d x %d pixels) of the 2-D texture failed with %s.", level, image->getWidth(),
                   image->getHeight(), GlSupport::errorName(error));
        refuse("Uploading level %d (%d x %d pixels) of face %s of the cube map failed with %s.", level,
               image->getWidth(), image->getHeight(), faceName(imageTarget), GlSupport::errorName(error));
    }
}

GLuint TextureUpload::finish()
{
    if (generateAfterwards)
        glGenerateMipmap(target);
    if (GLenum error = GlSupport::takeError())
        refuse("Making the %s failed with %s.", kindOf(target), GlSupport::errorName(error));
    return std::exchange(name, 0);
}

// Index-to-colour maps from the image's palette, entries read as red, green, blue, alpha.
void TextureUpload::loadColourMaps(Image* image)
{
    graphics::Palette<unsigned char> palette;
    if (!image->getPalette(palette))
        return;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_PIXEL_MAP_TABLE, &largest);
    GLsizei size = largest < graphics::Palette<unsigned char>::ENTRY_COUNT
                       ? largest
                       : graphics::Palette<unsigned char>::ENTRY_COUNT;
    static constexpr GLenum maps[4] = {GL_PIXEL_MAP_I_TO_R, GL_PIXEL_MAP_I_TO_G, GL_PIXEL_MAP_I_TO_B,
                                       GL_PIXEL_MAP_I_TO_A};
    GLfloat values[graphics::Palette<unsigned char>::ENTRY_COUNT];
    for (int channel = 0; channel < 4; ++channel) {
        for (GLsizei i = 0; i < size; ++i)
            values[i] = palette.entries[i][channel] / 255.0f;
        glPixelMapfv(maps[channel], size, values);
    }
}

} // namespace tessera::graphics3d
