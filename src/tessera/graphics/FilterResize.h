#pragma once

#include <tessera/graphics/FilterImage.h>

#include <cstdint>

namespace tessera::graphics {

// Scales the head image of a chain to a fixed size by nearest-neighbour sampling with the corners
// aligned: target column 0 and row 0 sample the source's first column and row, the last ones its last.
class FilterResize : public FilterImage {
    TESSERA_CLASS(FilterImage, "FilterResize")

public:
    // A filter that scales to targetWidth x targetHeight.
    FilterResize(std::int32_t targetWidth, std::int32_t targetHeight);

    // A new Bitmap of the source's format without `next`, or null for a pixel size other than 1, 2, 3, 4
    // (or the 6-byte RGB16/BGR16) bytes, or a source without pixels.
    Image* apply(Image* source) override;

    // The width it scales to.
    std::int32_t getTargetWidth() const { return targetWidth; }
    // The height it scales to.
    std::int32_t getTargetHeight() const { return targetHeight; }

private:
    std::int32_t targetWidth;
    std::int32_t targetHeight;
};

} // namespace tessera::graphics
