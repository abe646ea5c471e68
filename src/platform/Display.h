#pragma once

// The display back end of the process's windows, chosen at run time among those the build holds: "x11",
// "headless" (off-screen rendering, no display server) and "wayland" on Linux, "win32" on Windows. The
// choice is fixed by the first window: selectDisplay before it, else TESSERA_PLATFORM in the environment,
// else "wayland" when the build holds it, WAYLAND_DISPLAY is set and DISPLAY is not, else the first choice.
namespace tessera::platform {

// The build's choices, as "x11, headless, wayland".
const char* displayChoices();
// True when the build holds the back end; it then wins over TESSERA_PLATFORM. False, changing nothing, for
// any other name, or once the first window has fixed another choice. Any thread.
bool selectDisplay(const char* name);
// The chosen name, fixed from the first call on (the window code calls it for the first window); it may be
// a name from the environment that the build does not hold.
const char* chosenDisplay();

} // namespace tessera::platform
