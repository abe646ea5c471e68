#pragma once

#include <tessera/graphics/Image.h>

#include <cstdint>
#include <vector>

namespace tessera::gui {

// The largest icon or cursor side, in pixels.
constexpr std::int32_t LARGEST_ICON_EXTENT = 256;

// An image's pixels as 0xAARRGGBB words, top row first, for an icon or a cursor: RGB8, BGR8, RGBA8, BGRA8,
// RGBA16 and BGRA16 images of 1 to LARGEST_ICON_EXTENT pixels a side (alpha 255 where the image has none;
// 16-bit channels keep their high byte). False, leaving pixels empty, for any other image.
bool iconPixels(graphics::Image& image, std::vector<std::uint32_t>& pixels);

} // namespace tessera::gui
