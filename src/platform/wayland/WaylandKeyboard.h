#pragma once

namespace tessera::platform::wayland {

// The virtual-key code of an xkb key symbol (the symbol of the key's first level), left and right modifier
// keys told apart (VK_LSHIFT, VK_RCONTROL, ...); 0 when the key has none.
int virtualKeyFromKeysym(unsigned long keysym);

} // namespace tessera::platform::wayland
