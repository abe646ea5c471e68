#pragma once

namespace tessera::platform::x11 {

// The virtual-key code of a key symbol (the symbol of the key's first level), left and right modifier
// keys told apart (VK_LSHIFT, VK_RCONTROL, ...); 0 when the key has none.
int virtualKeyFromKeysym(unsigned long keysym);

} // namespace tessera::platform::x11
