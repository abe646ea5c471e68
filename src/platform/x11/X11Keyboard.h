#pragma once

namespace tessera::platform::x11 {

// The virtual-key code of a key symbol (the symbol of the key's first level), left and right modifier
// keys told apart (VK_LSHIFT, VK_RCONTROL, ...); 0 when the key has none.
int virtualKeyFromKeysym(unsigned long keysym);

// The set-1 scan code (0x100 for an extended key) of a key code of the server's usual (evdev) key codes:
// the code less 8 for the main block, mapped for the keys a PC keyboard sends with the E0 prefix; 0 for a
// key code that stands for no PC key. keycodeOfScanCode is its inverse (0 for none).
unsigned int scanCodeOfKeycode(unsigned int keycode);
unsigned int keycodeOfScanCode(unsigned int scanCode);

} // namespace tessera::platform::x11
