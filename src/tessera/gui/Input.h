#pragma once

#include <platform/Messages.h>
// Typed characters are code points and text is UTF-8: platform::appendUtf8 and platform::codePointsOfUtf8
// turn the one into the other (a malformed sequence gives U+FFFD).
#include <platform/Utf8.h>

#include <cstdint>
#include <string>

// The words that describe mouse and keyboard input to windows, views and the interface root.
namespace tessera::gui {

// Mouse word: for each button exactly one of its two bits is set; Shift and Control add theirs.
constexpr std::uint32_t MOUSE_LEFT = 0x1000;
constexpr std::uint32_t MOUSE_MIDDLE = 0x2000;     // the middle button is held
constexpr std::uint32_t MOUSE_RIGHT = 0x4000;      // the right button is held
constexpr std::uint32_t MOUSE_LEFT_UP = 0x10000;   // the left button is not held
constexpr std::uint32_t MOUSE_MIDDLE_UP = 0x20000; // the middle button is not held
constexpr std::uint32_t MOUSE_RIGHT_UP = 0x40000;  // the right button is not held
constexpr std::uint32_t MOUSE_SHIFT = 0x3;         // a Shift key is held
constexpr std::uint32_t MOUSE_CONTROL = 0xC;       // a Control key is held

// Modifier word of a typed character: one bit per key held. The Menu key sets both Windows-key bits.
constexpr std::uint32_t MODIFIER_LEFT_SHIFT = 0x1;
constexpr std::uint32_t MODIFIER_RIGHT_SHIFT = 0x2;    // right Shift
constexpr std::uint32_t MODIFIER_LEFT_CONTROL = 0x4;   // left Control
constexpr std::uint32_t MODIFIER_RIGHT_CONTROL = 0x8;  // right Control
constexpr std::uint32_t MODIFIER_LEFT_ALT = 0x10;      // left Alt
constexpr std::uint32_t MODIFIER_RIGHT_ALT = 0x20;     // right Alt
constexpr std::uint32_t MODIFIER_LEFT_WINDOWS = 0x40;  // left Windows key
constexpr std::uint32_t MODIFIER_RIGHT_WINDOWS = 0x80; // right Windows key
constexpr std::uint32_t MODIFIER_MENU = 0xC0;          // the Menu key: both Windows-key bits

// The mouse word for the key-state flags of a mouse message.
std::uint32_t mouseWord(platform::WPARAM keyFlags);
// The button code of a button message: the pressed button's MOUSE_ bit or the released button's _UP bit,
// without modifiers; 0 for any other message.
std::uint32_t buttonCode(platform::UINT message);
// The modifier word from the key states as of the message being handled.
std::uint32_t modifierWord();
// The point a mouse message's lParam carries.
inline float pointX(platform::LPARAM lParam)
{
    return static_cast<float>(platform::GET_X_LPARAM(lParam));
}
// The point a mouse message's lParam carries: its y.
inline float pointY(platform::LPARAM lParam)
{
    return static_cast<float>(platform::GET_Y_LPARAM(lParam));
}

// Whether a key-down message's flags say the key was already down: an auto-repeat, not a new press.
inline bool isAutoRepeat(platform::LPARAM keyFlags)
{
    return (keyFlags & platform::KF_REPEAT_BIT) != 0;
}

// During a keyDown, keyUp or keyTyped call on this thread: the scan code of the key message being handled
// (set 1, 0x100 for an extended key, bits 16-24 of its lParam): it names the key's place on the keyboard,
// whatever the layout puts there (0x10 is the key right of Tab; 0x11D the right Ctrl key). 0 outside.
std::uint32_t keyScanCode();
// The current keyboard layout's label for the key with the scan code, in UTF-8 ("Q"; "A" for 0x10 on a
// French layout; "Enter", "Right Ctrl"); empty for a key the layout does not have. On a window's thread.
std::string keyName(std::uint32_t scanCode);

// Sets keyScanCode for the key message being routed, and puts back the one before after it.
class KeyMessageScope {
public:
    // Takes the scan code from the key message's lParam.
    explicit KeyMessageScope(platform::LPARAM lParam);
    // Puts back the scan code of the key message outside this one.
    ~KeyMessageScope();
    KeyMessageScope(const KeyMessageScope&) = delete;
    KeyMessageScope& operator=(const KeyMessageScope&) = delete;

private:
    std::uint32_t previous;
};

// The signed distance a wheel message carries, in the system's units (120 a notch).
inline float wheelDistance(platform::WPARAM wParam)
{
    return static_cast<float>(platform::GET_WHEEL_DELTA_WPARAM(wParam));
}

// Key messages go to the focus view when there is one, else to the receiver (a window or an interface
// root); an auto-repeated key-down goes nowhere. Answers whether the message was a key message.
template <typename Receiver, typename FocusView>
bool routeKey(Receiver& receiver, FocusView* focus, platform::UINT message, platform::WPARAM wParam,
              platform::LPARAM lParam)
{
    const auto key = static_cast<int>(wParam);
    if (message != platform::WM_KEYDOWN && message != platform::WM_KEYUP && message != platform::WM_CHAR)
        return false;
    KeyMessageScope scope(lParam);
    switch (message) {
    case platform::WM_KEYDOWN:
        if (!isAutoRepeat(lParam))
            focus ? focus->keyDown(key) : receiver.keyDown(key);
        return true;
    case platform::WM_KEYUP:
        focus ? focus->keyUp(key) : receiver.keyUp(key);
        return true;
    case platform::WM_CHAR: {
        const std::uint32_t modifiers = modifierWord();
        focus ? focus->keyTyped(key, modifiers) : receiver.keyTyped(key, modifiers);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tessera::gui
