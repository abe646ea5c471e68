#pragma once

namespace tessera::platform {

// The name of a key that types no character, by scan code (set 1, 0x100 for an extended key): "Enter",
// "Right Ctrl", "Num 7", "F1"; null for the others, whose names come from the layout. The same English
// names on every back end, so that a program's key bindings read alike everywhere.
const char* keyNameOfScanCode(unsigned int scanCode);

} // namespace tessera::platform
