#include "WindowingInput.h"

// The set-1 scan codes of Linux's input key codes (evdev), which both the X server's usual key codes and
// a Wayland compositor's keyboard give, 8 higher.
namespace tessera::platform::windowing {

namespace {

struct ExtendedKey {
    unsigned int keycode;
    unsigned int scanCode;
};

// The keys whose key codes do not follow the main block's order (Linux input codes + 8).
constexpr ExtendedKey extendedKeys[] = {
    {104, 0x11C}, // keypad Enter
    {105, 0x11D}, // right Ctrl
    {106, 0x135}, // keypad /
    {107, 0x137}, // Print Screen
    {108, 0x138}, // right Alt (AltGr)
    // Home, Up, Page Up, Left, Right, End, Down, Page Down, Insert, Delete
    {110, 0x147},
    {111, 0x148},
    {112, 0x149},
    {113, 0x14B},
    {114, 0x14D},
    {115, 0x14F},
    {116, 0x150},
    {117, 0x151},
    {118, 0x152},
    {119, 0x153},
    {127, 0x045}, // Pause
    // the Windows keys and the menu key
    {133, 0x15B},
    {134, 0x15C},
    {135, 0x15D},
};

// Num Lock sends 0x45 as Pause does, but extended.
constexpr unsigned int NUM_LOCK_KEYCODE = 77;

} // namespace

unsigned int scanCodeOfEvdevKeycode(unsigned int keycode)
{
    for (const ExtendedKey& key : extendedKeys) {
        if (key.keycode == keycode)
            return key.scanCode;
    }
    if (keycode == NUM_LOCK_KEYCODE)
        return 0x145;
    // The main block: Esc (9) to F12 (96), with the keypad and the key left of Z (94) among them.
    if (keycode >= 9 && keycode <= 96)
        return keycode - 8;
    return 0;
}

unsigned int evdevKeycodeOfScanCode(unsigned int scanCode)
{
    for (const ExtendedKey& key : extendedKeys) {
        if (key.scanCode == scanCode)
            return key.keycode;
    }
    if (scanCode == 0x145)
        return NUM_LOCK_KEYCODE;
    if (scanCode >= 1 && scanCode <= 88 && scanCode != 0x45)
        return scanCode + 8;
    return 0;
}

} // namespace tessera::platform::windowing
