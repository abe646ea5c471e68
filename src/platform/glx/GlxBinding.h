#pragma once

namespace tessera::platform::x11 {
struct WindowState;
}

namespace tessera::platform::glx {

// Unbinds the calling thread's current GL context when it draws to the window, which is going away.
void releaseIfBoundTo(const x11::WindowState& window);

} // namespace tessera::platform::glx
