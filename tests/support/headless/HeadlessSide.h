#pragma once

#include "../InputDriver.h"

// The headless side of the input driver: input injected into the headless back end's screen. The window
// back end is chosen at run time, so the X11 side hands every call here when the windows are headless.
namespace tessera::test::headless {

bool active();
void movePointer(int x, int y);
void movePointer(platform::HWND window, int x, int y);
void button(unsigned button, bool down);
void wheel(int notches);
void key(int virtualKey, bool down);
void type(const std::string& utf8);
bool waitViewable(platform::HWND window);
bool focus(platform::HWND window);
void releaseFocus();
void requestClose(platform::HWND window);
void resize(platform::HWND window, int width, int height);
InputDriver::Geometry geometry(platform::HWND window);
std::string title(platform::HWND window);
InputDriver::SizeLimits sizeLimits(platform::HWND window);
unsigned long pixel(platform::HWND window, int x, int y);
InputDriver::Picture icon(platform::HWND window);
InputDriver::Cursor cursor(platform::HWND window);

} // namespace tessera::test::headless
