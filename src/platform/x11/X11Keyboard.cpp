/*
 * Translates X key identities into the Windows-style codes that window messages carry, in two
 * independent ways. Key symbols are looked up in constant tables, runs of consecutive symbols
 * first and single symbols after. Key codes and scan codes convert through the shared evdev
 * helpers, with no table here. Nothing keeps state or talks to the X server, so calls need no
 * order.
 */
#include "X11Keyboard.h"

#include "../windowing/WindowingInput.h"

#include <platform/Messages.h>

#include <X11/keysym.h>

namespace tessera::platform::x11 {

namespace {

// Both ends are inclusive, and the virtual keys must run in the same order as the symbols, since
// only the offset from first is carried over.
struct KeysymRange {
    unsigned long first;
    unsigned long last;
    int virtualKey;
};

// Ranges whose keys map one to one onto consecutive virtual keys.
constexpr KeysymRange keysymRanges[] = {
    {XK_a, XK_z, 'A'}, {XK_A, XK_Z, 'A'}, {XK_0, XK_9, '0'}, {XK_F1, XK_F24, VK_F1}, {XK_KP_0, XK_KP_9, VK_NUMPAD0},
};

struct KeysymEntry {
    unsigned long keysym;
    int virtualKey;
};

// Several symbols may share a virtual key, so the mapping cannot be reversed: Return and keypad
// Enter both give VK_RETURN. Keypad navigation symbols give the navigation keys, while keypad
// digits match a range above.
constexpr KeysymEntry keysymTable[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Select, VK_SELECT},
    {XK_Print, VK_SNAPSHOT},
    {XK_Execute, VK_EXECUTE},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Help, VK_HELP},
    {XK_Super_L, VK_LWIN},
    {XK_Super_R, VK_RWIN},
    {XK_Menu, VK_APPS},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Begin, VK_CLEAR},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Shift_L, VK_LSHIFT},
    {XK_Shift_R, VK_RSHIFT},
    {XK_Control_L, VK_LCONTROL},
    {XK_Control_R, VK_RCONTROL},
    {XK_Alt_L, VK_LMENU},
    {XK_Alt_R, VK_RMENU},
    {XK_Meta_L, VK_LMENU},
    {XK_Meta_R, VK_RMENU},
    {XK_ISO_Level3_Shift, VK_RMENU},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_plus, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
    {XK_less, VK_OEM_102},
};

} // namespace

unsigned int scanCodeOfKeycode(unsigned int keycode)
{
    return windowing::scanCodeOfEvdevKeycode(keycode);
}

// characterKeyName relies on the 0 result to return an empty name before it asks Xkb for a symbol.
unsigned int keycodeOfScanCode(unsigned int scanCode)
{
    return windowing::evdevKeycodeOfScanCode(scanCode);
}

int virtualKeyFromKeysym(unsigned long keysym)
{
    for (const KeysymRange& range : keysymRanges) {
        // XK_c lies 2 past XK_a, so it gives 'A' + 2, which is 'C'; XK_C gives the same through
        // the next range.
        if (keysym >= range.first && keysym <= range.last)
            return range.virtualKey + static_cast<int>(keysym - range.first);
    }
    for (const KeysymEntry& entry : keysymTable) {
        if (entry.keysym == keysym)
            return entry.virtualKey;
    }
    // Symbols listed in neither table end here, such as XK_colon, a shifted symbol on many
    // layouts.
    return 0;
}

} // namespace tessera::platform::x11
