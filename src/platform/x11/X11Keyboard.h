#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tessera::platform::x11 {

// Keys held (one bit per key code) and the pointer's button and modifier mask, as of one event.
struct InputState {
    std::array<std::uint8_t, 32> keys{};
    unsigned int pointerMask = 0;

    bool isKeyDown(unsigned int keycode) const { return keycode < 256 && (keys[keycode / 8] >> (keycode % 8)) & 1; }
    void setKey(unsigned int keycode, bool down)
    {
        if (keycode >= 256)
            return;
        if (down)
            keys[keycode / 8] |= std::uint8_t(1u << (keycode % 8));
        else
            keys[keycode / 8] &= std::uint8_t(~(1u << (keycode % 8)));
    }
};

// The virtual-key code of a key symbol (the symbol of the key's first level), left and right modifier
// keys told apart (VK_LSHIFT, VK_RCONTROL, ...); 0 when the key has none.
int virtualKeyFromKeysym(unsigned long keysym);
// The code key messages carry: VK_SHIFT, VK_CONTROL and VK_MENU for either side.
int messageVirtualKey(int virtualKey);

// The display's key codes by virtual key, reloaded when the keyboard mapping changes.
class Keyboard {
public:
    void load(Display* display);
    int virtualKey(unsigned int keycode) const { return keycode < 256 ? codes[keycode] : 0; }
    // Whether a key with this virtual-key code (VK_SHIFT: either Shift key, ...) is down in the state.
    bool isDown(const InputState& state, int virtualKey) const;

private:
    std::array<int, 256> codes{};
};

} // namespace tessera::platform::x11
