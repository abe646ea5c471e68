#pragma once

#include <tessera/graphics/PixelFormat.h>
#include <tessera/graphics3d/Resource.h>

#include <cstdint>

namespace tessera::graphics {
class Image;
}

namespace tessera::graphics3d {

// One GL texture object; the object lives exactly as long as this resource. After creation or wrapping
// texture unit 0 is the active unit and the texture is bound to its target there.
class Texture : public Resource {
    TESSERA_CLASS(Resource, "Texture")

public:
    // Wraps an existing texture object, setting nearest filtering, repeating wraps and the widest level
    // of detail range.
    Texture(std::uint32_t glName, std::uint32_t target);
    // Takes the texture off every unit of the calling thread's texture stack, then deletes the object.
    ~Texture() override;

    // Sets both filters, then binds again whatever was bound to the target before; the render context's
    // caches stay as they are.
    void setFilters(std::uint32_t newMinFilter, std::uint32_t newMagFilter);

    // The GL texture object.
    std::uint32_t getGlName() const { return glName; }
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    std::uint32_t getTarget() const { return target; }
    // GL_TEXTURE_MAX_LEVEL + 1, as read when the texture was made.
    std::int32_t getLevelCount() const { return levelCount; }
    // The format of level 0 as GL reports it (RGB8, RGBA8, INDEX8 or none).
    graphics::PixelFormat getFormat() const { return format; }
    // The minification filter.
    std::uint32_t getMinFilter() const { return minFilter; }
    // The magnification filter.
    std::uint32_t getMagFilter() const { return magFilter; }

    // The smallest power of two not below the side (1 for 0 and 1). Makes sure the calling thread has its
    // render context, so that the extension loader has run before any upload.
    static std::int64_t powerOfTwo(std::int64_t side);

protected:
    // Sends the wraps and nearest filters again (cube maps clamp instead of repeating).
    void sendSampling();

    // GL_TEXTURE_MAX_LEVEL + 1.
    std::int32_t levelCount = 0;
    // The format of level 0.
    graphics::PixelFormat format = graphics::FORMAT_NONE;
    // The magnification filter.
    std::uint32_t magFilter;
    // The minification filter.
    std::uint32_t minFilter;
    // GL_TEXTURE_MAX_LOD.
    float maxLod = 1000.0f;
    // GL_TEXTURE_MIN_LOD.
    float minLod = -1000.0f;
    // Wrap mode across.
    std::uint32_t wrapS;
    // Wrap mode up.
    std::uint32_t wrapT;
    // Wrap mode in depth.
    std::uint32_t wrapR;
    // The GL texture object; deleted with the texture.
    std::uint32_t glName;
    // The GL target.
    std::uint32_t target;
};

} // namespace tessera::graphics3d
