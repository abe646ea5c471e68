#pragma once

#include <platform/Handles.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessera::test {

// Drives the display's real input from outside the program under test, as a user would, and reads what
// the screen shows. Points are screen pixels; windows are the platform layer's handles; keys are
// virtual-key codes. Each window back end has its own side (support/x11/X11InputDriver.cpp,
// support/win32/Win32InputDriver.cpp), so that one test body runs on each.
class InputDriver {
public:
    InputDriver();
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // Whether there is a display to drive.
    bool connected() const;

    void movePointer(int x, int y);
    // Moves the pointer to a point of the window's client area.
    void movePointer(platform::HWND window, int x, int y);
    // Moves the pointer by a distance as a mouse does (XTest relative motion; SendInput without
    // MOUSEEVENTF_ABSOLUTE).
    void movePointerBy(int dx, int dy);
    // Puts the pointer at a point of the screen as a program does, with no device motion (XWarpPointer;
    // SetCursorPos).
    void warpPointer(int x, int y);
    // Where the pointer is on the screen now.
    std::pair<int, int> pointerPosition();
    // Why the windows here cannot confine or lock the pointer; empty where they can.
    std::string pointerHoldUnavailable() const;
    // Why moves to places (movePointer) do not reach a locked window as the way from one place to the
    // next here; empty where they do.
    std::string lockedPlacesUnavailable() const;
    // Button 1 is the left, 2 the middle and 3 the right button.
    void button(unsigned button, bool down);
    // Turns the wheel by whole notches: positive away from the user, negative towards.
    void wheel(int notches);
    // 'A' to 'Z', '0' to '9', VK_LSHIFT, VK_RCONTROL and the other virtual-key codes of keys that a
    // keyboard has.
    void key(int virtualKey, bool down);
    // Types UTF-8 text character by character as a user's keyboard does it where no key has the character:
    // `xdotool type` on X11 (it maps a spare key code to each symbol), Unicode key events (UTF-16 units,
    // KEYEVENTF_UNICODE) on Windows, the injected characters on the headless screen.
    void type(const std::string& utf8);

    // Another program's use of the desktop's clipboard (xclip): the text it reads there (empty when it found
    // none), and text it puts there (it keeps serving it until another program takes the clipboard). False
    // when no such program runs reliably here (under Wine: see support/win32/Win32InputDriver.cpp).
    bool readClipboardOutside(std::string& text);
    bool writeClipboardOutside(const std::string& text);
    // The text another program put on the clipboard as this desktop's clipboard holds it: the same, but
    // under Wine, which brings X's text in with Windows line ends (CR LF).
    std::string clipboardTextFromOutside(const std::string& text) const;

    // Waits until the window is on the screen.
    bool waitViewable(platform::HWND window);
    // Waits until the window is on the screen and gives it the keyboard focus.
    bool focus(platform::HWND window);
    // Hands the keyboard focus back to the desktop.
    void releaseFocus();
    // Asks the window to close, as the user's window manager does.
    void requestClose(platform::HWND window);
    // Resizes the window's client area as the user's desktop does.
    void resize(platform::HWND window, int width, int height);

    // Where the window's client area lies within its parent's client area (the screen, for a top-level
    // window) and its size, as the display has it.
    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    Geometry geometry(platform::HWND window);
    // The title the desktop shows for the window, in UTF-8.
    std::string title(platform::HWND window);
    // The smallest and largest sizes the desktop lets the user give the window.
    struct SizeLimits {
        int minWidth = 0;
        int minHeight = 0;
        int maxWidth = 0;
        int maxHeight = 0;
    };
    SizeLimits sizeLimits(platform::HWND window);

    // An icon or cursor image: 0xAARRGGBB words, straight alpha, top row first.
    struct Picture {
        int width = 0;
        int height = 0;
        int hotX = 0;
        int hotY = 0;
        std::vector<std::uint32_t> pixels;
    };
    // The icon the desktop has for the top-level window (the first, if it has several); width 0 for none.
    Picture icon(platform::HWND window);
    // The cursor shown with the pointer over the window: the IDC_ id of a stock shape (0 for another
    // cursor, -1 for none at all) and its picture where the display tells it.
    struct Cursor {
        int stock = 0;
        Picture picture;
    };
    Cursor cursor(platform::HWND window);

    // The colour of one pixel of a window's client area, as 0xRRGGBB.
    unsigned long pixel(platform::HWND window, int x, int y);
    // Why pixel() cannot read what an OpenGL child window shows on this display; empty where it can.
    std::string glChildPixelsUnreadable() const;
    // Why requestClose, resize and sizeLimits cannot do here what the user's desktop does; empty where they
    // can.
    std::string desktopRequestsUnavailable() const;
    // Why a key held down here does not repeat as a keyboard's does; empty where it does.
    std::string keyRepeatUnavailable() const;

    struct Native;

private:
    std::unique_ptr<Native> native;

    friend Native& nativeOf(const InputDriver& driver);
};

} // namespace tessera::test
