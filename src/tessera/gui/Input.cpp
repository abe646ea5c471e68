/*
 * Translates the system's mouse and key messages into the words views receive, and keeps the scan
 * code of the key message being handled. That scan code lives in one variable per thread:
 * KeyMessageScope sets it for its lifetime and keyScanCode reads it.
 */
#include <tessera/gui/Input.h>

#include <platform/Window.h>

namespace tessera::gui {

namespace {

std::uint32_t buttonBits(bool held, std::uint32_t down, std::uint32_t up)
{
    return held ? down : up;
}

// The state's high bit, which makes the value negative, means held; the low bit is only the toggle
// state.
bool isDown(int virtualKey)
{
    return platform::getKeyState(virtualKey) < 0;
}

} // namespace

// With left button and Shift held the word is 0x1000 | 0x20000 | 0x40000 | 0x3 = 0x61003.
std::uint32_t mouseWord(platform::WPARAM keyFlags)
{
    std::uint32_t word = buttonBits(keyFlags & platform::MK_LBUTTON, MOUSE_LEFT, MOUSE_LEFT_UP) |
                         buttonBits(keyFlags & platform::MK_MBUTTON, MOUSE_MIDDLE, MOUSE_MIDDLE_UP) |
                         buttonBits(keyFlags & platform::MK_RBUTTON, MOUSE_RIGHT, MOUSE_RIGHT_UP);
    if (keyFlags & platform::MK_SHIFT)
        word |= MOUSE_SHIFT;
    if (keyFlags & platform::MK_CONTROL)
        word |= MOUSE_CONTROL;
    return word;
}

std::uint32_t buttonCode(platform::UINT message)
{
    switch (message) {
    case platform::WM_LBUTTONDOWN:
        return MOUSE_LEFT;
    case platform::WM_LBUTTONUP:
        return MOUSE_LEFT_UP;
    case platform::WM_MBUTTONDOWN:
        return MOUSE_MIDDLE;
    case platform::WM_MBUTTONUP:
        return MOUSE_MIDDLE_UP;
    case platform::WM_RBUTTONDOWN:
        return MOUSE_RIGHT;
    case platform::WM_RBUTTONUP:
        return MOUSE_RIGHT_UP;
    default:
        return 0;
    }
}

// The Menu key sets both Windows-key bits, so its word equals that of the two Windows keys held
// together.
std::uint32_t modifierWord()
{
    struct KeyBit {
        int virtualKey;
        std::uint32_t bit;
    };
    static constexpr KeyBit keys[] = {
        {platform::VK_LSHIFT, MODIFIER_LEFT_SHIFT},
        {platform::VK_RSHIFT, MODIFIER_RIGHT_SHIFT},
        {platform::VK_LCONTROL, MODIFIER_LEFT_CONTROL},
        {platform::VK_RCONTROL, MODIFIER_RIGHT_CONTROL},
        {platform::VK_LMENU, MODIFIER_LEFT_ALT},
        {platform::VK_RMENU, MODIFIER_RIGHT_ALT},
        {platform::VK_LWIN, MODIFIER_LEFT_WINDOWS},
        {platform::VK_RWIN, MODIFIER_RIGHT_WINDOWS},
        {platform::VK_APPS, MODIFIER_MENU},
    };
    std::uint32_t word = 0;
    for (const KeyBit& key : keys) {
        if (isDown(key.virtualKey))
            word |= key.bit;
    }
    return word;
}

} // namespace tessera::gui

namespace tessera::gui {

namespace {

// Per thread, so windows handled on different threads do not see each other's key.
thread_local std::uint32_t routedScanCode = 0;

} // namespace

std::uint32_t keyScanCode()
{
    return routedScanCode;
}

std::string keyName(std::uint32_t scanCode)
{
    char text[64];
    // The system wants the scan code where a key message carries it, in bits 16 to 24: 0x11D
    // becomes 0x11D0000.
    platform::LPARAM lParam = static_cast<platform::LPARAM>(scanCode & 0x1FF) << 16;
    int length = platform::getKeyNameText(lParam, text, sizeof text);
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

// The old value is saved before the overwrite, so a key message handled inside another one gives
// the outer code back when it ends.
KeyMessageScope::KeyMessageScope(platform::LPARAM lParam) : previous(routedScanCode)
{
    routedScanCode = platform::scanCodeOfKeyMessage(lParam);
}

KeyMessageScope::~KeyMessageScope()
{
    routedScanCode = previous;
}

} // namespace tessera::gui
