#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <platform/Handles.h>

#include <array>
#include <cstdint>

namespace tessera::graphics3d {

// The drawing surface of a render context: its window and device context and the window's size in
// pixels. `width` and `height` are read directly (the OpenGL view computes its viewport from them).
class FrameBuffer : public Object {
    TESSERA_CLASS(Object, "FrameBuffer")

public:
    // Takes the device context current on the calling thread, its window and that window's size.
    FrameBuffer();

    // Stores the width.
    void setWidth(std::int32_t value) { width = value; }
    // Stores the height.
    void setHeight(std::int32_t value) { height = value; }
    // Sizes the window without moving it, then stores the size the window really has.
    void resize(std::int32_t newWidth, std::int32_t newHeight);
    // Resizes the window to size (width, height).
    void resize(const std::array<std::int32_t, 2>& size) { resize(size[0], size[1]); }
    // Stores the window's current size; false (nothing changed) when the window is gone.
    bool readSize();

    // Window width in pixels.
    std::int32_t width = 0;
    // Window height in pixels.
    std::int32_t height = 0;
    // The device context drawn to.
    platform::HDC deviceContext = nullptr;
    // Its window.
    platform::HWND window = nullptr;
};

} // namespace tessera::graphics3d
