#pragma once

#include "WindowingState.h"

#include <array>
#include <cstdint>
#include <string_view>

// Input in the core's terms: the key and button state the back ends keep, and the translation of their
// input events into window messages (auto-repeat told from the key's state, key and mouse parameters
// packed as window procedures expect them).
namespace tessera::platform::windowing {

// The held buttons and modifiers as the MK_ flags of mouse messages, and the lock keys' toggles.
struct PointerState {
    WPARAM mouseKeys = 0;
    bool capsLock = false;
    bool numLock = false;
};

// Keys held (one bit per key code of the connection) and the pointer state, as of one event.
struct InputState {
    std::array<std::uint8_t, 32> keys{};
    PointerState pointer;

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

// The code key messages carry: VK_SHIFT, VK_CONTROL and VK_MENU for either side.
int messageVirtualKey(int virtualKey);

// A connection's key codes by virtual key, left and right modifier keys told apart (VK_LSHIFT, ...);
// the back end fills it and refills it when the keyboard mapping changes.
class KeyMap {
public:
    void clear() { codes.fill(0); }
    void set(unsigned int keycode, int virtualKey)
    {
        if (keycode < 256)
            codes[keycode] = virtualKey;
    }
    int virtualKey(unsigned int keycode) const { return keycode < 256 ? codes[keycode] : 0; }
    // Whether a key with this virtual-key code (VK_SHIFT: either Shift key, ...) is down in the state.
    bool isDown(const InputState& state, int virtualKey) const;

private:
    std::array<int, 256> codes{};
};

// The set-1 scan code (0x100 for an extended key) of a key code of Linux's input codes plus 8 (evdev, as
// the X server's usual key codes and a Wayland compositor's keyboard give them): the code less 8 for the
// main block, mapped for the keys a PC keyboard sends with the E0 prefix; 0 for a key code that stands for
// no PC key. evdevKeycodeOfScanCode is its inverse (0 for none).
unsigned int scanCodeOfEvdevKeycode(unsigned int keycode);
unsigned int evdevKeycodeOfScanCode(unsigned int scanCode);

// The focus came into the top-level window or left it: the pointer modes of its windows are held again
// or let go.
void holdPointersAfterFocus(Connection& connection, WindowState& topLevel, bool active);
// The window's display hold on the pointer ends (it is being destroyed); its mode stays as it was set.
void letPointerGo(Connection& connection, WindowState& window);

// The input events of a back end. Each keeps the connection's live input state and posts the messages
// the event stands for to the window; `before` is the pointer state before the event. Owner thread.
namespace input {

// WM_CHAR carries one whole Unicode code point in wParam on every back end (the Win32 one joins the
// system's UTF-16 halves before the window procedure sees them). `characters`: what the key typed, in
// order; empty for none (a modifier, a dead key waiting for the next one).
// `scanCode`: set 1 as a PC keyboard sends it, 0x100 for an extended key (bits 16-24 of the messages).
void keyPressed(Connection& connection, const WindowState& window, unsigned int keycode, unsigned int scanCode,
                const PointerState& before, std::u32string_view characters);
void keyReleased(Connection& connection, const WindowState& window, unsigned int keycode, unsigned int scanCode,
                 const PointerState& before);
// The characters of a key press already reported with keyPressed (an input method's copy of it).
void keyTypedAgain(Connection& connection, const WindowState& window, unsigned int scanCode,
                   std::u32string_view characters);
// A character that no key event brought (committed by an input method, injected).
void characterTyped(Connection& connection, const WindowState& window, char32_t character);
// The display tells every key held, as when the window gains the focus.
void keysHeld(Connection& connection, const std::array<std::uint8_t, 32>& keys);
// Button 1 is the left, 2 the middle and 3 the right button; x, y in the window's client coordinates.
void buttonChanged(Connection& connection, const WindowState& window, int button, bool pressed,
                   const PointerState& before, int x, int y);
// One notch away from the user (positive) or towards; the point in screen coordinates.
void wheelTurned(Connection& connection, const WindowState& window, int notch, const PointerState& before,
                 POINT screen);
void pointerMoved(Connection& connection, const WindowState& window, const PointerState& state, int x, int y);
void pointerEntered(Connection& connection, const WindowState& window, const PointerState& state);
// Gives the tracked WM_MOUSELEAVE.
void pointerLeft(Connection& connection, WindowState& window, const PointerState& state);
// The keyboard focus came into the top-level window or went out of it; a held pointer is let go with the
// focus and held again when it comes back.
void focusChanged(Connection& connection, WindowState& window, bool active);
// The device moved while the window holds the pointer locked: WM_INPUT with the motion in whole units;
// fractions are carried over to the next motion.
void pointerMovedBy(Connection& connection, WindowState& window, const PointerState& state, double dx, double dy);

} // namespace input

} // namespace tessera::platform::windowing
