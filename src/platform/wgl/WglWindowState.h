#pragma once

#include "../win32/Win32Api.h"

#include <string>

// Between the window files of the Win32 back end only.
namespace tessera::platform::wgl {

// What the back end keeps for each window besides the system's own state: the portable procedure that the
// class's native procedure forwards to (subclassing replaces it), and the first half of a character
// outside the basic plane while its second half is on its way.
struct WindowState {
    WNDPROC procedure = nullptr;
    wchar_t highSurrogate = 0;
    // Where a top-level window stood, and its style, before it covered the screen.
    bool fullScreen = false;
    LONG_PTR savedStyle = 0;
    LONG_PTR savedExStyle = 0;
    ::WINDOWPLACEMENT savedPlacement{};
    // A top-level window that shows its input method's pre-edit itself (setCompositionInWindow).
    bool compositionInWindow = false;
    // The POINTER_ mode set for the window (see WglPointer.cpp).
    UINT pointerMode = POINTER_FREE;
};

// The input method's messages (WM_IME_*) to a window of this back end; see WglComposition.cpp.
LRESULT compositionMessage(WindowState& state, ::HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pointer modes (WglPointer.cpp): the focus left the top-level window or came back; a window goes; the
// distance a raw input message brings a locked window.
void pointerFocusChanged(::HWND topLevel, bool active);
void pointerWindowGone(::HWND window);
bool rawMotion(::HWND window, LPARAM lParam, WPARAM& keys, LPARAM& distance);

// Makes the process aware of each monitor's dpi, once, before its first window.
void becomeDpiAware();

// The state of a window of this back end; null for other windows.
WindowState* findWindowState(::HWND window);

inline ::HWND native(platform::HWND window)
{
    return win32::handle_cast<::HWND>(window);
}

inline platform::HWND portable(::HWND window)
{
    return win32::handle_cast<platform::HWND>(window);
}

inline ::HDC native(platform::HDC deviceContext)
{
    return win32::handle_cast<::HDC>(deviceContext);
}

inline platform::HDC portable(::HDC deviceContext)
{
    return win32::handle_cast<platform::HDC>(deviceContext);
}

} // namespace tessera::platform::wgl
