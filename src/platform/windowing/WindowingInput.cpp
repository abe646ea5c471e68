/*
 * Translates back-end input events into window messages and answers questions about key state.
 * Each event function first brings the connection's live input state up to date, then posts what
 * the event stands for, so auto-repeat can be told from whether the key was already down. The
 * query functions work on the calling thread's connection: getKeyState reads its handled state,
 * not the live one, and getAsyncKeyState asks the display afresh.
 */
#include "WindowingInput.h"

#include "WindowingBackend.h"
#include "WindowingConnection.h"

#include "../runtime/KeyNames.h"

#include <algorithm>

#include <platform/Utf8.h>
#include <platform/Window.h>

namespace tessera::platform::windowing {

namespace {

// Packs lParam: a repeat count of 1 in the low word, the nine-bit scan code from bit 16, then the
// flags. A first press of scan code 0x14B gives 0x014B0001. A release also sets the repeat bit,
// since the key was down before it.
LPARAM keyParameter(unsigned int scanCode, bool wasDown, bool released)
{
    LPARAM parameter = 1 | (static_cast<LPARAM>(scanCode & 0x1FF) << 16);
    if (wasDown || released)
        parameter |= KF_REPEAT_BIT;
    if (released)
        parameter |= KF_UP_BIT;
    return parameter;
}

struct ButtonMessages {
    UINT down;
    UINT up;
    WPARAM held;
};

// False for buttons other than 1 to 3, with the messages left untouched.
bool buttonMessages(int button, ButtonMessages& messages)
{
    switch (button) {
    case 1:
        messages = {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON};
        return true;
    case 2:
        messages = {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON};
        return true;
    case 3:
        messages = {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON};
        return true;
    default:
        return false;
    }
}

// Mouse buttons are answered from the pointer state, because the key map covers only keyboard
// codes.
bool isDownIn(const KeyMap& keyMap, const InputState& state, int virtualKey)
{
    switch (virtualKey) {
    case VK_LBUTTON:
        return state.pointer.mouseKeys & MK_LBUTTON;
    case VK_MBUTTON:
        return state.pointer.mouseKeys & MK_MBUTTON;
    case VK_RBUTTON:
        return state.pointer.mouseKeys & MK_RBUTTON;
    default:
        return keyMap.isDown(state, virtualKey);
    }
}

bool isToggledIn(const InputState& state, int virtualKey)
{
    switch (virtualKey) {
    case VK_CAPITAL:
        return state.pointer.capsLock;
    case VK_NUMLOCK:
        return state.pointer.numLock;
    default:
        return false;
    }
}

// 0x8000 is the sign bit, so a held key reads as negative: down alone gives -32768, down and
// toggled -32767, toggled alone 1.
std::int16_t keyStateWord(bool down, bool toggled)
{
    return static_cast<std::int16_t>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

} // namespace

int messageVirtualKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

bool KeyMap::isDown(const InputState& state, int virtualKey) const
{
    // Unmapped key codes hold 0, so without this check a query for 0 would match any of them that
    // is held.
    if (!virtualKey)
        return false;
    for (unsigned int keycode = 0; keycode < 256; ++keycode) {
        int code = codes[keycode];
        // Asking for VK_SHIFT matches a key mapped to VK_RSHIFT through the second test; asking
        // for VK_LSHIFT matches only the left key, through the first.
        if ((code == virtualKey || messageVirtualKey(code) == virtualKey) && state.isKeyDown(keycode))
            return true;
    }
    return false;
}

namespace input {

void keyPressed(Connection& connection, const WindowState& window, unsigned int keycode, unsigned int scanCode,
                const PointerState& before, std::u32string_view characters)
{
    connection.liveInput.pointer = before;
    // Must be read before setKey marks the key as down, or every press would look like a repeat.
    bool wasDown = connection.liveInput.isKeyDown(keycode);
    connection.liveInput.setKey(keycode, true);
    LPARAM parameter = keyParameter(scanCode, wasDown, false);
    // A key with no virtual key posts no WM_KEYDOWN, but its characters still follow below.
    if (int virtualKey = messageVirtualKey(connection.keyMap.virtualKey(keycode)))
        connection.postInput(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), parameter);
    for (char32_t character : characters) {
        // Surrogate halves and values above 0x10FFFF are dropped, as they are no characters on
        // their own.
        if (isUnicodeScalar(character))
            connection.postInput(window, WM_CHAR, static_cast<WPARAM>(character), parameter);
    }
}

void keyReleased(Connection& connection, const WindowState& window, unsigned int keycode, unsigned int scanCode,
                 const PointerState& before)
{
    connection.liveInput.pointer = before;
    connection.liveInput.setKey(keycode, false);
    if (int virtualKey = messageVirtualKey(connection.keyMap.virtualKey(keycode)))
        connection.postInput(window, WM_KEYUP, static_cast<WPARAM>(virtualKey), keyParameter(scanCode, true, true));
}

// Leaves the live state alone and posts no WM_KEYDOWN, since keyPressed has done both for this
// key.
void keyTypedAgain(Connection& connection, const WindowState& window, unsigned int scanCode,
                   std::u32string_view characters)
{
    for (char32_t character : characters) {
        if (isUnicodeScalar(character))
            connection.postInput(window, WM_CHAR, static_cast<WPARAM>(character), keyParameter(scanCode, false, false));
    }
}

void characterTyped(Connection& connection, const WindowState& window, char32_t character)
{
    // The parameter is a bare repeat count of 1: no key stands behind the character, so the scan
    // code is 0.
    if (isUnicodeScalar(character))
        connection.postInput(window, WM_CHAR, static_cast<WPARAM>(character), 1);
}

void keysHeld(Connection& connection, const std::array<std::uint8_t, 32>& keys)
{
    // Replaces the whole set and posts nothing. Keys let go while the focus was elsewhere are
    // cleared, and a key already held counts as a repeat when its next press arrives.
    connection.liveInput.keys = keys;
}

void buttonChanged(Connection& connection, const WindowState& window, int button, bool pressed,
                   const PointerState& before, int x, int y)
{
    // Stored before the button is looked up, so that even a button without messages refreshes the
    // pointer state.
    connection.liveInput.pointer = before;
    ButtonMessages messages{};
    if (!buttonMessages(button, messages))
        return;
    // The event's state is the one before it; the message tells the state after it.
    PointerState after = before;
    // With the left button held (1), pressing the right one (2) gives 3; releasing the left one
    // then leaves 2.
    after.mouseKeys = pressed ? before.mouseKeys | messages.held : before.mouseKeys & ~messages.held;
    connection.liveInput.pointer = after;
    connection.postInput(window, pressed ? messages.down : messages.up, after.mouseKeys, MAKELPARAM(x, y));
}

void wheelTurned(Connection& connection, const WindowState& window, int notch, const PointerState& before, POINT screen)
{
    connection.liveInput.pointer = before;
    // Only the sign of notch counts. One notch towards the user is -120, which travels as 0xFF88
    // in the high word of wParam, above the held buttons.
    int distance = notch > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    connection.postInput(window, WM_MOUSEWHEEL, MAKEWPARAM(int(before.mouseKeys), distance),
                         MAKELPARAM(screen.x, screen.y));
}

void pointerMoved(Connection& connection, const WindowState& window, const PointerState& state, int x, int y)
{
    connection.liveInput.pointer = state;
    // Posted ahead of the move, so the window can choose its cursor before it handles
    // WM_MOUSEMOVE.
    connection.postInput(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window.handle()),
                         MAKELPARAM(HTCLIENT, int(WM_MOUSEMOVE)));
    connection.postInput(window, WM_MOUSEMOVE, state.mouseKeys, MAKELPARAM(x, y));
}

void pointerEntered(Connection& connection, const WindowState& window, const PointerState& state)
{
    connection.liveInput.pointer = state;
}

void pointerLeft(Connection& connection, WindowState& window, const PointerState& state)
{
    connection.liveInput.pointer = state;
    if (!window.trackingLeave)
        return;
    // One request to track gives one WM_MOUSELEAVE; the window has to ask again for the next.
    window.trackingLeave = false;
    connection.post(window, WM_MOUSELEAVE, 0, 0);
}

void focusChanged(Connection& connection, WindowState& window, bool active)
{
    // A repeated report of the same state is dropped, so the window gets one WM_ACTIVATE per
    // change.
    if (window.active == active)
        return;
    window.active = active;
    holdPointersAfterFocus(connection, window, active);
    connection.post(window, WM_ACTIVATE, MAKEWPARAM(active ? int(WA_ACTIVE) : int(WA_INACTIVE), 0), 0);
}

} // namespace input

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

std::int16_t getKeyState(int virtualKey)
{
    std::shared_ptr<Connection> connection = Connection::current();
    if (!connection)
        return 0;
    const InputState& state = connection->handledInput;
    return keyStateWord(isDownIn(connection->keyMap, state, virtualKey), isToggledIn(state, virtualKey));
}

int getKeyNameText(LPARAM lParam, char* text, int capacity)
{
    if (!text || capacity <= 0)
        return 0;
    // From here on the caller has a valid, empty string even when no connection is found.
    text[0] = '\0';
    std::shared_ptr<Connection> connection = Connection::current();
    if (!connection)
        return 0;
    unsigned int scanCode = scanCodeOfKeyMessage(lParam);
    const char* fixed = keyNameOfScanCode(scanCode);
    std::string name = fixed ? std::string(fixed) : connection->display().characterKeyName(*connection, scanCode);
    // One byte of the capacity is kept for the terminator. With capacity 3, the bytes 61 C3 A9 are
    // first cut to two; the next byte, A9, continues a character, so the cut moves back to one and
    // C3 is not left alone.
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(capacity - 1));
    // A name cut short ends before its last whole character.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    name.copy(text, length);
    text[length] = '\0';
    return static_cast<int>(length);
}

std::int16_t getAsyncKeyState(int virtualKey)
{
    std::shared_ptr<Connection> connection = Connection::current();
    if (!connection)
        return 0;
    // A fresh state filled by the display, separate from the connection's own. The toggle bit is
    // not reported here, even for lock keys.
    InputState state;
    connection->display().queryInput(*connection, state);
    return keyStateWord(isDownIn(connection->keyMap, state, virtualKey), false);
}

} // namespace tessera::platform
