#pragma once

#include <platform/Handles.h>

namespace tessera::gui {

// The module instance the program's entry stores; the window classes register with it.
platform::HINSTANCE getInstance();
// Stores the module instance handle windows are registered with.
void setInstance(platform::HINSTANCE instance);

} // namespace tessera::gui
