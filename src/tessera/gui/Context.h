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
    Context(platform::HWND window, platform::HDC deviceContext) : window(window), deviceContext(deviceContext) {}

    void clear()
    {
        window = nullptr;
        deviceContext = nullptr;
    }

    platform::HWND window = nullptr;
    platform::HDC deviceContext = nullptr;
};

} // namespace tessera::gui
