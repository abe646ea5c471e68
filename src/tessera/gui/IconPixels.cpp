/*
 * Turns an image's pixels into 32-bit words for icons and cursors. layoutOf first maps the pixel
 * format to a channel layout, then iconPixels checks the size, locks the image, reads each pixel
 * through that layout and unlocks it. Nothing is kept between calls.
 */
#include "IconPixels.h"

#include <cstring>

namespace tessera::gui {

namespace {

// Covers RGB and BGR orders alike: green is at index 1 in both, and alpha, where there is one, at
// index 3.
struct Layout {
    int bytes; // per channel
    int count; // channels per pixel
    int red;   // channel index of red; blue is 2 - red
    bool alpha;
};

// Leaves layout as it was when the format is not listed.
bool layoutOf(graphics::PixelFormat format, Layout& layout)
{
    using namespace graphics;
    switch (format) {
    case RGB8:
        layout = {1, 3, 0, false};
        return true;
    case BGR8:
        layout = {1, 3, 2, false};
        return true;
    case RGBA8:
        layout = {1, 4, 0, true};
        return true;
    case BGRA8:
        layout = {1, 4, 2, true};
        return true;
    case RGBA16:
        layout = {2, 4, 0, true};
        return true;
    case BGRA16:
        layout = {2, 4, 2, true};
        return true;
    default:
        return false;
    }
}

} // namespace

bool iconPixels(graphics::Image& image, std::vector<std::uint32_t>& pixels)
{
    pixels.clear();
    Layout layout{};
    std::int32_t width = image.getWidth();
    std::int32_t height = image.getHeight();
    // Checked before the lock, so a refused image is never locked; the limit also keeps the result
    // to 65536 words.
    if (!layoutOf(image.getFormat(), layout) || width < 1 || height < 1 || width > LARGEST_ICON_EXTENT ||
        height > LARGEST_ICON_EXTENT)
        return false;
    const unsigned char* data = image.lock();
    if (!data) {
        image.unlock();
        return false;
    }
    image.setLocked(true);
    // A 16-bit channel is stored in the machine's order; its high byte is the 8-bit value.
    auto channel = [&](const unsigned char* pixel, int index) -> std::uint32_t {
        if (layout.bytes == 1)
            return pixel[index];
        std::uint16_t value = 0;
        std::memcpy(&value, pixel + index * 2, 2);
        return value >> 8;
    };
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y) {
        // Rows are found by the image's own row size, so padding after the last pixel is skipped.
        const unsigned char* row = data + std::size_t(y) * std::size_t(image.getRowBytes());
        for (std::int32_t x = 0; x < width; ++x) {
            const unsigned char* pixel = row + std::size_t(x) * std::size_t(layout.bytes * layout.count);
            std::uint32_t alpha = layout.alpha ? channel(pixel, 3) : 0xFF;
            // BGR8 bytes 0x10, 0x20, 0x30 have red at index 2 and blue at 0, giving 0xFF302010.
            pixels.push_back(alpha << 24 | channel(pixel, layout.red) << 16 | channel(pixel, 1) << 8 |
                             channel(pixel, 2 - layout.red));
        }
    }
    image.unlock();
    image.setLocked(false);
    return true;
}

} // namespace tessera::gui
