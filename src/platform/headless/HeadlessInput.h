#pragma once

#include <platform/Handles.h>

#include <cstdint>
#include <string_view>
#include <vector>

// The headless back end's screen: its windows live in memory, and its input comes from these calls, as the
// user's devices and desktop would give it (tests drive it; a program may too). Every call may come from
// any thread; the events reach the windows' threads in the order of the calls. Points are screen pixels;
// keys are virtual-key codes.
namespace tessera::platform::headless {

// Whether the process's windows are headless ones.
bool isActive();

void movePointer(int x, int y);
// Button 1 is the left, 2 the middle and 3 the right button. While one is held, the pointer's events go to
// the window it was pressed in.
void button(unsigned int button, bool down);
// Whole notches: positive away from the user, negative towards.
void wheel(int notches);
// The key goes to the window with the keyboard focus, else to the top-level window under the pointer; a
// press brings the character it stands for with the Shift keys held (letters, digits, space, Return, Tab,
// Backspace, Escape).
void key(int virtualKey, bool down);
// A character no key stands for, as a Unicode code point, to the same window; one that is no Unicode
// scalar value (a surrogate half, beyond U+10FFFF) is dropped.
void character(char32_t code);
// Each code point of the UTF-8 text, as character() gives it; a malformed byte gives U+FFFD.
void text(std::string_view utf8);

// Gives the window's top-level window the keyboard focus (null: none), with WM_ACTIVATE.
void focus(HWND window);
// Asks the window to close, as a desktop's close box does.
void requestClose(HWND window);
// Sizes the window's client area as the user's desktop does.
void resize(HWND window, int width, int height);
// Whether the window and its ancestors are shown.
bool isViewable(HWND window);
// Where the window's client area lies within its parent's (the screen, for a top-level window), and its
// size; false for a stale handle.
bool placement(HWND window, RECT& placed);
// The tracking sizes the window's procedure gave for a desktop to enforce; false for a stale handle.
bool sizeLimits(HWND window, POINT& minimum, POINT& maximum);

// The window's big icon (WM_SETICON): its size and pixels as they were given; false when it has none.
bool icon(HWND window, int& width, int& height, std::vector<std::uint32_t>& pixels);
// The cursor shown over the window: its IDC_ id, 0 for one made from pixels, -1 when hidden or for a stale
// handle.
int cursorShape(HWND window);

// From now on every swap keeps a copy of the frame for framePixel (off by default: it costs a read-back).
void keepFrames(bool keep);
// A pixel of the window's last swapped frame as 0xRRGGBB (y from the top); ~0 when there is none.
unsigned long framePixel(HWND window, int x, int y);

} // namespace tessera::platform::headless
