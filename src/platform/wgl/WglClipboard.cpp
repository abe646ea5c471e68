/*
 * Puts UTF-16 text on the system clipboard and reads it back for a window. Both directions first
 * check the window, then open the clipboard through one shared retry loop, and close it again
 * before returning.
 */
#include "WglWindowState.h"

#include <platform/Window.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tessera::platform {

namespace {

// Another program may hold the clipboard open for a moment: it is tried again until the time is up.
bool openClipboard(::HWND window, DWORD timeout)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (!::OpenClipboard(window)) {
        // The time is checked only after a failed try, so a timeout of 0 still tries once, and 25
        // ms gives tries at roughly 0, 10, 20 and 30.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

BOOL setClipboardText(HWND window, const std::string& text)
{
    ::HWND native = wgl::native(window);
    if (!::IsWindow(native))
        return FALSE;
    // The block includes the terminator that CF_UNICODETEXT requires: "abc" takes 4 units, 8
    // bytes.
    std::wstring wide = win32::widen(text.c_str());
    ::HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return FALSE;
    void* locked = ::GlobalLock(memory);
    std::memcpy(locked, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory);
    if (!openClipboard(native, 2000)) {
        ::GlobalFree(memory);
        return FALSE;
    }
    // Emptying comes first because it makes this window the clipboard's owner.
    bool placed = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
    // The system owns the memory once it holds it.
    if (!placed)
        ::GlobalFree(memory);
    return placed ? TRUE : FALSE;
}

BOOL getClipboardText(HWND window, std::string& text, DWORD timeout)
{
    ::HWND native = wgl::native(window);
    if (!::IsWindow(native) || !openClipboard(native, timeout))
        return FALSE;
    bool got = false;
    if (::HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Converted before the unlock, since the clipboard owns this memory.
            text = win32::narrow(wide);
            ::GlobalUnlock(data);
            got = true;
        }
    }
    ::CloseClipboard();
    return got ? TRUE : FALSE;
}

} // namespace tessera::platform
