/*
 * Finds the fixed English name of a key by a linear search through a constant table. The names are
 * string literals, so a returned pointer stays valid for the whole run and must not be freed.
 */
#include "KeyNames.h"

namespace tessera::platform {

const char* keyNameOfScanCode(unsigned int scanCode)
{
    struct Name {
        unsigned int scanCode;
        const char* name;
    };
    // The full code must match, since bit 0x100 separates keys that share the low byte: 0x1C is
    // "Enter" but 0x11C "Num Enter", and 0x47 is "Num 7" but 0x147 "Home". Codes should stay
    // unique, because the search returns the first match.
    static constexpr Name names[] = {
        {0x01, "Esc"},
        {0x0E, "Backspace"},
        {0x0F, "Tab"},
        {0x1C, "Enter"},
        {0x1D, "Ctrl"},
        {0x2A, "Shift"},
        {0x36, "Right Shift"},
        {0x37, "Num *"},
        {0x38, "Alt"},
        {0x39, "Space"},
        {0x3A, "Caps Lock"},
        {0x3B, "F1"},
        {0x3C, "F2"},
        {0x3D, "F3"},
        {0x3E, "F4"},
        {0x3F, "F5"},
        {0x40, "F6"},
        {0x41, "F7"},
        {0x42, "F8"},
        {0x43, "F9"},
        {0x44, "F10"},
        {0x45, "Pause"},
        {0x46, "Scroll Lock"},
        {0x47, "Num 7"},
        {0x48, "Num 8"},
        {0x49, "Num 9"},
        {0x4A, "Num -"},
        {0x4B, "Num 4"},
        {0x4C, "Num 5"},
        {0x4D, "Num 6"},
        {0x4E, "Num +"},
        {0x4F, "Num 1"},
        {0x50, "Num 2"},
        {0x51, "Num 3"},
        {0x52, "Num 0"},
        {0x53, "Num Del"},
        {0x57, "F11"},
        {0x58, "F12"},
        {0x11C, "Num Enter"},
        {0x11D, "Right Ctrl"},
        {0x135, "Num /"},
        {0x137, "Prnt Scrn"},
        {0x138, "Right Alt"},
        {0x145, "Num Lock"},
        {0x147, "Home"},
        {0x148, "Up"},
        {0x149, "Page Up"},
        {0x14B, "Left"},
        {0x14D, "Right"},
        {0x14F, "End"},
        {0x150, "Down"},
        {0x151, "Page Down"},
        {0x152, "Insert"},
        {0x153, "Delete"},
        {0x15B, "Left Windows"},
        {0x15C, "Right Windows"},
        {0x15D, "Application"},
    };
    for (const Name& entry : names) {
        if (entry.scanCode == scanCode)
            return entry.name;
    }
    // Callers must check for this before using the result as text: 0x1E, for example, has no row.
    return nullptr;
}

} // namespace tessera::platform
