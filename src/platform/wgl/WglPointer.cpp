#include "WglWindowState.h"

#include <algorithm>
#include <vector>

// Pointer modes: ClipCursor keeps the pointer inside the window's client area, or for a lock at one pixel
// of it, and raw input (WM_INPUT) brings a locked window the mouse's own motion.
namespace tessera::platform {

using wgl::native;
using wgl::portable;

namespace {

// The calling thread's window that holds the pointer, and where a locked pointer's absolute motion (as
// remote desktops and SendInput with MOUSEEVENTF_ABSOLUTE give it) was last.
struct ThreadHold {
    ::HWND window = nullptr;
    UINT mode = POINTER_FREE;
    bool held = false;
    ::POINT place{};
};

ThreadHold& threadHold()
{
    static thread_local ThreadHold hold;
    return hold;
}

bool clientOnScreen(::HWND window, ::RECT& area)
{
    if (!::GetClientRect(window, &area))
        return false;
    ::POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    ::OffsetRect(&area, origin.x, origin.y);
    return area.right > area.left && area.bottom > area.top;
}

bool registerRawMouse(::HWND target)
{
    ::RAWINPUTDEVICE device{};
    device.usUsagePage = 0x01; // generic desktop
    device.usUsage = 0x02;     // mouse
    device.dwFlags = target ? 0 : RIDEV_REMOVE;
    device.hwndTarget = target;
    return ::RegisterRawInputDevices(&device, 1, sizeof device);
}

void letGo(ThreadHold& hold)
{
    if (!hold.held)
        return;
    ::ClipCursor(nullptr);
    if (hold.mode == POINTER_LOCKED)
        registerRawMouse(nullptr);
    hold.held = false;
}

bool apply(ThreadHold& hold)
{
    ::RECT area{};
    if (!clientOnScreen(hold.window, area))
        return false;
    if (hold.mode == POINTER_CONFINED) {
        hold.held = ::ClipCursor(&area);
        return hold.held;
    }
    ::POINT at{};
    ::GetCursorPos(&at);
    at.x = std::clamp(at.x, area.left, area.right - 1);
    at.y = std::clamp(at.y, area.top, area.bottom - 1);
    ::SetCursorPos(at.x, at.y);
    ::RECT pixel{at.x, at.y, at.x + 1, at.y + 1};
    if (!registerRawMouse(hold.window))
        return false;
    if (!::ClipCursor(&pixel)) {
        registerRawMouse(nullptr);
        return false;
    }
    hold.place = at;
    hold.held = true;
    return true;
}

WPARAM heldKeys()
{
    WPARAM keys = 0;
    auto down = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
    if (down(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (down(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (down(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (down(VK_SHIFT))
        keys |= MK_SHIFT;
    if (down(VK_CONTROL))
        keys |= MK_CONTROL;
    return keys;
}

} // namespace

namespace wgl {

// The focus left the top-level window or came back: the pointer goes with it.
void pointerFocusChanged(::HWND topLevel, bool active)
{
    ThreadHold& hold = threadHold();
    if (!hold.window || hold.mode == POINTER_FREE || ::GetAncestor(hold.window, GA_ROOT) != topLevel)
        return;
    if (!active)
        letGo(hold);
    else if (!hold.held && !apply(hold))
        hold = ThreadHold{};
}

void pointerWindowGone(::HWND window)
{
    ThreadHold& hold = threadHold();
    if (hold.window != window)
        return;
    letGo(hold);
    hold = ThreadHold{};
}

// The mouse's motion of a raw input message, as the distance WM_INPUT carries to a locked window; false
// when the message is not that.
bool rawMotion(::HWND window, LPARAM lParam, WPARAM& keys, LPARAM& distance)
{
    ThreadHold& hold = threadHold();
    if (!hold.held || hold.mode != POINTER_LOCKED || hold.window != window)
        return false;
    ::UINT size = 0;
    ::HRAWINPUT handle = reinterpret_cast<::HRAWINPUT>(lParam);
    if (::GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(::RAWINPUTHEADER)) != 0 || size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    if (::GetRawInputData(handle, RID_INPUT, buffer.data(), &size, sizeof(::RAWINPUTHEADER)) != size)
        return false;
    const auto& input = *reinterpret_cast<const ::RAWINPUT*>(buffer.data());
    if (input.header.dwType != RIM_TYPEMOUSE)
        return false;
    const ::RAWMOUSE& mouse = input.data.mouse;
    long dx = mouse.lLastX;
    long dy = mouse.lLastY;
    if (mouse.usFlags & MOUSE_MOVE_ABSOLUTE) {
        // A place in 65536ths of the screen (or of the virtual desktop): the motion is the way from the last.
        bool desktop = mouse.usFlags & MOUSE_VIRTUAL_DESKTOP;
        int left = desktop ? ::GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
        int top = desktop ? ::GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
        int width = ::GetSystemMetrics(desktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        int height = ::GetSystemMetrics(desktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        ::POINT place{left + static_cast<long>(static_cast<long long>(mouse.lLastX) * width / 65536),
                      top + static_cast<long>(static_cast<long long>(mouse.lLastY) * height / 65536)};
        dx = place.x - hold.place.x;
        dy = place.y - hold.place.y;
        hold.place = place;
    }
    if (dx == 0 && dy == 0)
        return false;
    keys = heldKeys();
    distance = MAKELPARAM(static_cast<int>(std::clamp(dx, -32768L, 32767L)),
                          static_cast<int>(std::clamp(dy, -32768L, 32767L)));
    return true;
}

} // namespace wgl

BOOL setPointerMode(HWND handle, UINT mode)
{
    ::HWND window = native(handle);
    wgl::WindowState* state = window ? wgl::findWindowState(window) : nullptr;
    if (mode > POINTER_LOCKED || !state || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId())
        return FALSE;
    ThreadHold& hold = threadHold();
    if (hold.window) {
        letGo(hold);
        if (wgl::WindowState* previous = wgl::findWindowState(hold.window))
            previous->pointerMode = POINTER_FREE;
        hold = ThreadHold{};
    }
    state->pointerMode = POINTER_FREE;
    if (mode == POINTER_FREE)
        return TRUE;
    hold.window = window;
    hold.mode = mode;
    // Without the focus the mode waits for it.
    if (::GetForegroundWindow() == ::GetAncestor(window, GA_ROOT) && !apply(hold)) {
        hold = ThreadHold{};
        return FALSE;
    }
    state->pointerMode = mode;
    return TRUE;
}

UINT getPointerMode(HWND handle)
{
    wgl::WindowState* state = handle ? wgl::findWindowState(native(handle)) : nullptr;
    return state ? state->pointerMode : POINTER_FREE;
}

} // namespace tessera::platform
