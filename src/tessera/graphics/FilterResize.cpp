#include <tessera/graphics/FilterResize.h>

#include <tessera/graphics/Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessera::graphics {

namespace {

// Bytes of one pixel as the resize sees it: the bits-per-pixel byte of the code, except for the two
// 16-bit-per-channel RGB formats whose byte says 16 although a pixel is 6 bytes wide.
int pixelSize(PixelFormat format)
{
    if (format == RGB16 || format == BGR16)
        return 6;
    switch (bitsPerPixelByte(format)) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// Source step between neighbouring target samples. A target side of 1 has no neighbour: it samples the
// first source column or row.
float stepFor(std::int32_t sourceSide, std::int32_t targetSide)
{
    if (targetSide <= 1)
        return 0.0f;
    return static_cast<float>(static_cast<long double>(sourceSide - 1) / (targetSide - 1));
}

struct Geometry {
    const unsigned char* source;
    unsigned char* target;
    std::int32_t sourceWidth, sourceHeight, sourceRowBytes;
    std::int32_t targetWidth, targetHeight, targetRowBytes;
    float xStep, yStep;
};

// One pass over the target; N is fixed per loop so each copy is a fixed-size move. Rows are reached by
// accumulating the vertical step, its fraction rounded to single precision each row.
template <int N>
void resample(const Geometry& g)
{
    const std::int64_t lastColumn = g.sourceWidth - 1;
    const std::int64_t lastRow = g.sourceHeight - 1;
    std::int64_t sourceRow = 0;
    float fraction = 0.0f;
    unsigned char* targetRow = g.target;
    for (std::int32_t i = 0; i < g.targetHeight; ++i) {
        const unsigned char* row = g.source + std::min(sourceRow, lastRow) * g.sourceRowBytes;
        for (std::int32_t j = 0; j < g.targetWidth; ++j) {
            auto column = static_cast<std::int64_t>(static_cast<long double>(j) * g.xStep);
            std::memcpy(targetRow + std::int64_t{j} * N, row + std::min(column, lastColumn) * N, N);
        }
        const long double t = static_cast<long double>(fraction) + g.yStep;
        sourceRow += static_cast<std::int64_t>(std::floor(t));
        const float rounded = static_cast<float>(t);
        fraction = rounded - std::floor(rounded);
        targetRow += g.targetRowBytes;
    }
}

void resampleBySize(int size, const Geometry& g)
{
    switch (size) {
    case 1:
        resample<1>(g);
        break;
    case 2:
        resample<2>(g);
        break;
    case 3:
        resample<3>(g);
        break;
    case 4:
        resample<4>(g);
        break;
    case 6:
        resample<6>(g);
        break;
    }
}

} // namespace

FilterResize::FilterResize(std::int32_t targetWidth, std::int32_t targetHeight)
    : targetWidth(targetWidth), targetHeight(targetHeight)
{
}

Image* FilterResize::apply(Image* source)
{
    const int size = pixelSize(source->getFormat());
    if (size == 0)
        return nullptr;
    const bool targetEmpty = targetWidth <= 0 || targetHeight <= 0;
    if (!targetEmpty && (source->getWidth() <= 0 || source->getHeight() <= 0))
        return nullptr;

    auto* result = new Bitmap(source->getFormat(), targetWidth, targetHeight);
    if (source->getFormat() == INDEX8)
        result->copyPalette(source);
    if (targetEmpty)
        return result;

    const unsigned char* sourcePixels = source->lock();
    if (!sourcePixels) {
        source->unlock();
        result->release();
        return nullptr;
    }
    source->setLocked(true);
    unsigned char* targetPixels = result->lock();
    result->setLocked(true);

    const Geometry geometry{sourcePixels,
                            targetPixels,
                            source->getWidth(),
                            source->getHeight(),
                            source->getRowBytes(),
                            targetWidth,
                            targetHeight,
                            result->getRowBytes(),
                            stepFor(source->getWidth(), targetWidth),
                            stepFor(source->getHeight(), targetHeight)};
    resampleBySize(size, geometry);

    result->unlock();
    result->setLocked(false);
    source->unlock();
    source->setLocked(false);
    return result;
}

} // namespace tessera::graphics
