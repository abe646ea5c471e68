/*
 * Takes the surface size from the window's whole rectangle, at construction and again after a
 * resize, instead of storing the requested numbers.
 */
#include <tessera/graphics3d/FrameBuffer.h>

#include <platform/GlContext.h>
#include <platform/Window.h>

namespace tessera::graphics3d {

FrameBuffer::FrameBuffer() : deviceContext(platform::getCurrentDC()), window(platform::windowFromDC(deviceContext))
{
    readSize();
}

void FrameBuffer::resize(std::int32_t newWidth, std::int32_t newHeight)
{
    platform::setWindowPos(window, nullptr, 0, 0, newWidth, newHeight,
                           platform::SWP_NOSENDCHANGING | platform::SWP_NOCOPYBITS | platform::SWP_NOZORDER |
                               platform::SWP_NOMOVE);
    readSize();
}

bool FrameBuffer::readSize()
{
    platform::RECT rectangle{};
    if (!window || !platform::getWindowRect(window, &rectangle))
        return false;
    // The edges are positions, so left 100 and right 900 give a width of 800; a failed query has
    // returned above and kept the old size.
    width = rectangle.right - rectangle.left;
    height = rectangle.bottom - rectangle.top;
    return true;
}

} // namespace tessera::graphics3d
