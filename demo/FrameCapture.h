#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessera::demo {

// The last frame the demo view drew, kept for a screenshot at the end. grab runs on the view's thread
// with its GL context current; save runs once that thread has ended, so nothing here is locked.
class FrameCapture {
public:
    // Reads the frame just drawn (the back buffer, before the swap) of a viewport of width × height.
    void grab(int width, int height);
    bool hasFrame() const { return width > 0 && height > 0; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // RGB, 3 bytes per pixel, rows from the top.
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }
    void setPixels(int newWidth, int newHeight, std::vector<std::uint8_t> rgb);

    // Writes the frame as an 8-bit RGB PNG file; false when there is no frame or the file cannot be written,
    // and then a file that was at path is left as it was.
    bool save(const std::string& path) const;
    // The PNG file's bytes, written by the framework's PNG translator; empty when there is no frame.
    std::vector<std::uint8_t> encodePng() const;

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

} // namespace tessera::demo
