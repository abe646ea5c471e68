/*
 * Copies the rendered frame from OpenGL into a top-down RGB array and, on request, turns that into
 * PNG bytes in memory, which save passes to writeFileReplacing. The pixels come from grab or from
 * a caller through setPixels, and an empty PNG is the one sign of failure between encodePng and
 * save.
 */
#include "FrameCapture.h"

#include "FileReplacement.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/io/OutputStream.h>
#include <tessera/object/Pointer.h>

#include <GL/glew.h>

#include <cstring>

namespace tessera::demo {

namespace {

// The translator's output, collected in memory.
class ByteOutputStream : public io::OutputStream {
public:
    explicit ByteOutputStream(std::vector<std::uint8_t>& bytes) : bytes(bytes) {}

    std::uint32_t write(const void* buffer, std::uint32_t n) override
    {
        const auto* data = static_cast<const std::uint8_t*>(buffer);
        bytes.insert(bytes.end(), data, data + n);
        return n;
    }
    bool flush() override { return true; }
    bool close() override { return true; }

private:
    // Refers to the caller's vector, which must outlive the stream.
    std::vector<std::uint8_t>& bytes;
};

} // namespace

void FrameCapture::grab(int newWidth, int newHeight)
{
    // An empty viewport keeps the previously grabbed frame.
    if (newWidth <= 0 || newHeight <= 0)
        return;
    std::vector<std::uint8_t> bottomUp(std::size_t(newWidth) * newHeight * 3);
    // Rows are packed without padding: at width 5 a row is 15 bytes, but GL's default alignment of
    // 4 would make it 16 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, newWidth, newHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom, pictures from the top.
    const std::size_t rowBytes = std::size_t(newWidth) * 3;
    pixels.resize(bottomUp.size());
    // With height 3, row 0 is taken from row 2 of the GL data.
    for (int y = 0; y < newHeight; ++y)
        std::memcpy(&pixels[std::size_t(y) * rowBytes], &bottomUp[std::size_t(newHeight - 1 - y) * rowBytes], rowBytes);
    width = newWidth;
    height = newHeight;
}

void FrameCapture::setPixels(int newWidth, int newHeight, std::vector<std::uint8_t> rgb)
{
    width = newWidth;
    height = newHeight;
    pixels = std::move(rgb);
}

std::vector<std::uint8_t> FrameCapture::encodePng() const
{
    std::vector<std::uint8_t> png;
    // setPixels stores its arguments unchecked, so a size that doesn't match the dimensions is
    // caught here, before the copy into the bitmap.
    if (!hasFrame() || pixels.size() != std::size_t(width) * height * 3)
        return png;
    auto image = Pointer<graphics::Image>::adopt(new graphics::Bitmap(graphics::RGB8, width, height));
    std::memcpy(image->lock(), pixels.data(), pixels.size());
    image->unlock();
    ByteOutputStream stream(png);
    graphics::TranslatorPNG translator;
    // Bytes collected before a failure are dropped, so that save doesn't write a partial picture.
    if (!translator.write(&stream, image))
        png.clear();
    return png;
}

bool FrameCapture::save(const std::string& path) const
{
    std::vector<std::uint8_t> png = encodePng();
    if (png.empty())
        return false;
    // An earlier screenshot stays whole until the new one is.
    return writeFileReplacing(path, png.data(), png.size());
}

} // namespace tessera::demo
