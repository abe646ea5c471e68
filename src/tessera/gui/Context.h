#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <platform/Handles.h>

namespace tessera::gui {

// The surface a draw operation draws on: a window and its device context. Both are null until the
// owner's window exists, and cleared again when it is destroyed.
class Context : public Object {
    TESSERA_CLASS(Object, "Context")

public:
    Context() = default;
    // The surface of window through its device context.
    Context(platform::HWND window, platform::HDC deviceContext) : window(window), deviceContext(deviceContext) {}

    // Forgets both handles.
    void clear()
    {
        window = nullptr;
        deviceContext = nullptr;
    }

    // The window drawn on, or null.
    platform::HWND window = nullptr;
    // Its device context, or null.
    platform::HDC deviceContext = nullptr;
};

} // namespace tessera::gui
