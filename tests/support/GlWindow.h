#pragma once

#include <platform/Handles.h>
#include <platform/PixelFormat.h>

#include <cstddef>
#include <vector>

namespace tessera::test {

// The pixel format the GL tests ask for: double-buffered RGBA with the given numbers of bits.
platform::PIXELFORMATDESCRIPTOR glRequest(int colour = 24, int alpha = 8, int depth = 24, int stencil = 8);

// Chooses the request's format for the device context and sets it; false when there is none.
bool setGlPixelFormat(platform::HDC deviceContext, const platform::PIXELFORMATDESCRIPTOR& request);

// The current frame's pixels, bottom row first, RGBA.
std::vector<unsigned char> readFrame(int width, int height);

// The frame of a test window of W × H pixels as the GL fixtures read it back.
template <int W, int H>
struct FramePixels {
    static constexpr int WIDTH = W;
    static constexpr int HEIGHT = H;

    // The current frame's pixels, bottom row first, RGBA.
    static std::vector<unsigned char> readPixels() { return readFrame(W, H); }
    // The RGBA of pixel (x, y) of a frame read by readPixels().
    static const unsigned char* pixelAt(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return &pixels[(std::size_t(y) * W + x) * 4];
    }
};

// A visible top-level window of the platform layer at the screen's origin, with its own device context
// and a GL pixel format, created on the calling thread. GL contexts for it are the user's to make.
class GlWindow {
public:
    // The window class of the GL windows: a plain procedure and a device context of each window's own.
    static constexpr const char* CLASS_NAME = "tessera-test-gl";

    GlWindow(int width, int height, const platform::PIXELFORMATDESCRIPTOR& request = glRequest());
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Whether the window exists and has the pixel format.
    bool ready() const { return formatSet; }

    platform::HWND window = nullptr;
    platform::HDC deviceContext = nullptr;

private:
    bool formatSet = false;
};

} // namespace tessera::test
