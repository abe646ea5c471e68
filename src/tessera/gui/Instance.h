#pragma once

#include <platform/Handles.h>

namespace tessera::gui {

// The module instance the program's entry stores; the window classes register with it.
platform::HINSTANCE getInstance();
void setInstance(platform::HINSTANCE instance);

} // namespace tessera::gui
