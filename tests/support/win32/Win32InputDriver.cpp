// The Win32 side of the input driver: SendInput, the path a real mouse and keyboard take into the system's
// input queue, and the desktop's own calls for what a window looks like from outside.
#include "../InputDriver.h"

#include <platform/win32/Win32Api.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessera::test {

using namespace platform;
using namespace std::chrono_literals;

namespace {

::HWND nativeOf(HWND window)
{
    return win32::handle_cast<::HWND>(window);
}

bool isModifier(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// The keys whose scan codes carry the 0xE0 prefix.
bool isExtended(int virtualKey)
{
    switch (virtualKey) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

bool knownKey(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
        (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12) || isModifier(virtualKey))
        return true;
    switch (virtualKey) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_TAB:
    case VK_BACK:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

void sendKey(int virtualKey, bool down)
{
    ::INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<::WORD>(virtualKey);
    input.ki.wScan = static_cast<::WORD>(::MapVirtualKeyW(static_cast<::UINT>(virtualKey), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (isExtended(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    ::SendInput(1, &input, sizeof input);
}

void sendMouse(::DWORD flags, ::LONG x = 0, ::LONG y = 0, ::DWORD data = 0)
{
    ::INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof input);
}

// The system delivers the input on the window's own thread: give it time to arrive before the next step,
// as a user's hand is never as quick as a loop.
void settle()
{
    std::this_thread::sleep_for(10ms);
}

// NOTE: keys pressed through SendInput are unknown to the X server under Wine. When a window's thread reads
// a FocusIn or an EnterNotify (Wine grabs and ungrabs the X pointer around each warp that makes the X
// pointer follow the cursor), the X server adds the X keyboard's state, and Wine releases every key that
// is not down there. After a focus change, and after a move while keys are held, the driver lets the
// window's thread read those events before going on: past the X server's round trip, the second of two
// sent messages is answered only after the thread waited for messages again, which is where Wine reads
// its X events. Nothing of this happens on Windows itself, where it costs a few milliseconds.
void drainWindowEvents(::HWND window)
{
    if (!window)
        return;
    std::this_thread::sleep_for(20ms);
    for (int i = 0; i < 2; ++i) {
        ::DWORD_PTR result = 0;
        ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result);
    }
}

} // namespace

struct InputDriver::Native {
    // NOTE: keys sent with SendInput do not repeat by themselves: on a real keyboard the repeats come from
    // the keyboard's own typematic function. The driver does what the keyboard does: a held key sends
    // further key-downs, after the system's repeat delay and at its rate, until it is released. Those arrive
    // with the key already down, so the system marks them as repeats. Modifiers do not repeat, as on the
    // X side.
    std::mutex mutex;
    std::condition_variable changed;
    int held = 0;
    unsigned pressing = 0; // counts presses, so that a repeat never belongs to an earlier press
    bool stopping = false;
    std::thread repeater;
    // The modifiers the driver holds down.
    std::vector<int> modifiers;

    bool holdsKeys()
    {
        std::lock_guard guard(mutex);
        return held != 0 || !modifiers.empty();
    }

    // A user's held Shift stays held while the mouse moves: a modifier that Wine released all the same
    // (see drainWindowEvents) is pressed again.
    void restoreModifiers()
    {
        std::lock_guard guard(mutex);
        for (int key : modifiers) {
            if (!(::GetAsyncKeyState(key) & 0x8000))
                sendKey(key, true);
        }
    }

    void repeat()
    {
        int delayIndex = 1;
        ::DWORD speedIndex = 31;
        ::SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delayIndex, 0);
        ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speedIndex, 0);
        const auto delay = std::chrono::milliseconds(250 * (delayIndex + 1));
        // The speed runs from about 2.5 repeats a second (0) to about 30 (31).
        const auto period = std::chrono::milliseconds(static_cast<int>(1000.0 / (2.5 + 27.5 * speedIndex / 31.0)));
        std::unique_lock guard(mutex);
        for (;;) {
            changed.wait(guard, [&] { return stopping || held != 0; });
            if (stopping)
                return;
            const unsigned press = pressing;
            const int key = held;
            auto next = std::chrono::steady_clock::now() + delay;
            while (!changed.wait_until(guard, next, [&] { return stopping || pressing != press || held != key; })) {
                sendKey(key, true);
                next += period;
            }
        }
    }
};

InputDriver::Native& nativeOf(const InputDriver& driver)
{
    return *driver.native;
}

InputDriver::InputDriver() : native(std::make_unique<Native>())
{
    // A relative move goes as far as it says: the desktop's pointer acceleration is off for this session.
    int noAcceleration[3]{0, 0, 0};
    ::SystemParametersInfoW(SPI_SETMOUSE, 0, noAcceleration, 0);
    native->repeater = std::thread([this] { native->repeat(); });
}

InputDriver::~InputDriver()
{
    {
        std::lock_guard guard(native->mutex);
        native->stopping = true;
    }
    native->changed.notify_all();
    native->repeater.join();
}

bool InputDriver::connected() const
{
    return ::GetDesktopWindow() != nullptr && ::GetSystemMetrics(SM_CXSCREEN) > 0;
}

void InputDriver::movePointer(int x, int y)
{
    // Absolute positions are in 65536ths of the screen; rounding up lands on the pixel itself.
    const long long width = ::GetSystemMetrics(SM_CXSCREEN);
    const long long height = ::GetSystemMetrics(SM_CYSCREEN);
    const auto scaled = [](long long value, long long extent) {
        return static_cast<::LONG>((value * 65536 + extent - 1) / extent);
    };
    sendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, scaled(x, width), scaled(y, height));
    settle();
    if (native->holdsKeys()) {
        drainWindowEvents(::GetAncestor(::WindowFromPoint(::POINT{x, y}), GA_ROOT));
        native->restoreModifiers();
    }
}

void InputDriver::movePointer(HWND window, int x, int y)
{
    ::POINT point{x, y};
    ::ClientToScreen(nativeOf(window), &point);
    movePointer(point.x, point.y);
}

void InputDriver::movePointerBy(int dx, int dy)
{
    sendMouse(MOUSEEVENTF_MOVE, dx, dy);
    settle();
}

void InputDriver::warpPointer(int x, int y)
{
    ::SetCursorPos(x, y);
    settle();
}

std::pair<int, int> InputDriver::pointerPosition()
{
    ::POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

std::string InputDriver::pointerHoldUnavailable() const
{
    return {};
}

std::string InputDriver::lockedPlacesUnavailable() const
{
    // NOTE: Wine hands raw input a move of SendInput to a place (MOUSEEVENTF_ABSOLUTE) as the way from
    // the clipped pointer, not from the place before, as relative motion.
    return "Wine reports absolute SendInput moves to raw input as motion from the clipped pointer";
}

void InputDriver::button(unsigned button, bool down)
{
    static constexpr ::DWORD flags[3][2] = {{MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN},
                                            {MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_MIDDLEDOWN},
                                            {MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_RIGHTDOWN}};
    if (button < 1 || button > 3) {
        ADD_FAILURE() << "the input driver has no mouse button " << button << " (the wheel has wheel())";
        return;
    }
    native->restoreModifiers();
    sendMouse(flags[button - 1][down ? 1 : 0]);
    settle();
}

void InputDriver::wheel(int notches)
{
    const int step = notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        native->restoreModifiers();
        sendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<::DWORD>(step));
    }
    settle();
}

void InputDriver::key(int virtualKey, bool down)
{
    if (!knownKey(virtualKey)) {
        ADD_FAILURE() << "the input driver has no key for virtual key " << virtualKey;
        return;
    }
    {
        std::lock_guard guard(native->mutex);
        std::vector<int>& modifiers = native->modifiers;
        if (isModifier(virtualKey)) {
            std::erase(modifiers, virtualKey);
            if (down)
                modifiers.push_back(virtualKey);
        } else if (down) {
            native->held = virtualKey;
            ++native->pressing;
        } else if (native->held == virtualKey) {
            native->held = 0;
        }
        // Sent under the lock: a repeat never comes after its key's release.
        sendKey(virtualKey, down);
    }
    native->changed.notify_all();
    settle();
}

void InputDriver::type(const std::string& utf8)
{
    std::wstring units = platform::win32::widen(utf8.c_str());
    std::vector<::INPUT> inputs;
    for (wchar_t unit : units) {
        for (::DWORD flags : {::DWORD{KEYEVENTF_UNICODE}, ::DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
            ::INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<::WORD>(unit);
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    if (!inputs.empty())
        EXPECT_EQ(::SendInput(static_cast<::UINT>(inputs.size()), inputs.data(), sizeof(::INPUT)), inputs.size());
    settle();
}

namespace {

// Runs a program of the host under Wine (its shell, with the arguments), waiting for it; false where this
// is not Wine or the program failed.
bool runOnHost(const std::string& command)
{
    using Spawn = ::LONG(CDECL*)(char* const arguments[], int wait);
    auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn)
        return false;
    std::string shell = "/bin/sh";
    std::string option = "-c";
    std::string line = command;
    char* const arguments[] = {shell.data(), option.data(), line.data(), nullptr};
    return spawn(arguments, 1) == 0;
}

// A file for the host program's text (Wine gives host programs no pipes of the Windows side): its Windows
// and host paths.
struct HostFile {
    std::wstring windowsPath;
    std::string hostPath;

    HostFile()
    {
        wchar_t folder[MAX_PATH] = {};
        wchar_t name[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, folder);
        ::GetTempFileNameW(folder, L"clp", 0, name);
        windowsPath = name;
        using UnixName = char*(CDECL*)(const wchar_t*);
        auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (char* path = unixName ? unixName(name) : nullptr) {
            hostPath = path;
            ::HeapFree(::GetProcessHeap(), 0, path);
        }
    }
    ~HostFile() { ::DeleteFileW(windowsPath.c_str()); }

    bool write(const std::string& bytes) const
    {
        ::HANDLE file = ::CreateFileW(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        ::DWORD written = 0;
        bool done =
            bytes.empty() || ::WriteFile(file, bytes.data(), static_cast<::DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        return done && written == bytes.size();
    }

    std::string read() const
    {
        std::string bytes;
        ::HANDLE file =
            ::CreateFileW(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return bytes;
        char buffer[65536];
        ::DWORD got = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
            bytes.append(buffer, got);
        ::CloseHandle(file);
        return bytes;
    }
};

} // namespace

// NOTE: under Wine the desktop's clipboard is the X server's, bridged by a clipboard thread of Wine's
// desktop process (explorer.exe), and xclip runs on the host beside Wine:
// - after a program sets the clipboard, that thread takes the X selection over a moment later: until
//   then another X client still reads what the selection held before;
// - when another X client takes the selection, the thread hears of it (XFixes) and takes the Windows
//   clipboard over to bring X's text in, once: if a program of Wine holds the clipboard open at that
//   moment (polling it), the thread gives up until the selection changes again, and the program keeps
//   reading its own old text. The driver waits for the clipboard's sequence number to move first;
// - X's text comes in with Windows line ends: every LF becomes CR LF (the way out keeps the text as it is).
bool InputDriver::readClipboardOutside(std::string& text)
{
    HostFile file;
    if (file.hostPath.empty())
        return false;
    if (!runOnHost("xclip -o -selection clipboard > '" + file.hostPath + "' 2>/dev/null"))
        return true; // xclip ran and found no text
    text = file.read();
    return true;
}

bool InputDriver::writeClipboardOutside(const std::string& text)
{
    HostFile file;
    if (file.hostPath.empty() || !file.write(text))
        return false;
    const ::DWORD before = ::GetClipboardSequenceNumber();
    // xclip stays behind serving the text, with its streams closed, until another client takes it over.
    if (!runOnHost("xclip -i -selection clipboard < '" + file.hostPath + "' > /dev/null 2>&1"))
        return false;
    // Wine's clipboard thread takes the text in a moment later.
    for (int i = 0; i < 500 && ::GetClipboardSequenceNumber() == before; ++i)
        std::this_thread::sleep_for(10ms);
    return true;
}

std::string InputDriver::clipboardTextFromOutside(const std::string& text) const
{
    std::string windows;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            windows += '\r';
        windows += text[i];
    }
    return windows;
}

bool InputDriver::waitViewable(HWND window)
{
    for (int i = 0; i < 400; ++i) {
        if (::IsWindowVisible(nativeOf(window)))
            return true;
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

bool InputDriver::focus(HWND window)
{
    if (!waitViewable(window))
        return false;
    ::HWND target = nativeOf(window);
    ::HWND top = ::GetAncestor(target, GA_ROOT);
    const ::DWORD owner = ::GetWindowThreadProcessId(target, nullptr);
    const ::DWORD self = ::GetCurrentThreadId();
    // The focus is a window of the thread whose input state it is: this thread borrows that state to set it.
    const bool attached = owner != self && ::AttachThreadInput(self, owner, TRUE);
    ::SetForegroundWindow(top);
    ::SetActiveWindow(top);
    ::SetFocus(target);
    if (attached)
        ::AttachThreadInput(self, owner, FALSE);
    for (int i = 0; i < 400; ++i) {
        ::GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (::GetGUIThreadInfo(owner, &info) && info.hwndFocus == target && ::GetForegroundWindow() == top) {
            drainWindowEvents(top);
            native->restoreModifiers();
            return true;
        }
        std::this_thread::sleep_for(25ms);
    }
    return false;
}

void InputDriver::releaseFocus()
{
    ::SetForegroundWindow(::GetDesktopWindow());
    settle();
}

void InputDriver::requestClose(HWND window)
{
    // The caption's close button and Alt+F4 come as this command, which the default procedure turns into
    // WM_CLOSE.
    ::PostMessageW(nativeOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InputDriver::resize(HWND window, int width, int height)
{
    ::HWND target = nativeOf(window);
    ::RECT outer{};
    ::RECT client{};
    ::GetWindowRect(target, &outer);
    ::GetClientRect(target, &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    ::SetWindowPos(target, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

InputDriver::Geometry InputDriver::geometry(HWND window)
{
    ::HWND target = nativeOf(window);
    ::RECT client{};
    if (!::GetClientRect(target, &client))
        return {};
    ::POINT origin{0, 0};
    ::ClientToScreen(target, &origin);
    if (::HWND parent = ::GetParent(target); parent && (::GetWindowLongW(target, GWL_STYLE) & WS_CHILD))
        ::ScreenToClient(parent, &origin);
    return {origin.x, origin.y, client.right, client.bottom};
}

std::string InputDriver::title(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(nativeOf(window), text, 512);
    return win32::narrow(text);
}

InputDriver::SizeLimits InputDriver::sizeLimits(HWND window)
{
    // NOTE: the desktop asks the window itself, each time the user starts to size it; the limits are of
    // the whole window, frame included.
    ::MINMAXINFO limits{};
    limits.ptMinTrackSize = {::GetSystemMetrics(SM_CXMINTRACK), ::GetSystemMetrics(SM_CYMINTRACK)};
    limits.ptMaxTrackSize = {::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
    ::SendMessageW(nativeOf(window), WM_GETMINMAXINFO, 0, reinterpret_cast<::LPARAM>(&limits));
    return {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.x, limits.ptMaxTrackSize.y};
}

namespace {

// An icon's or cursor's colour bitmap read back as straight 0xAARRGGBB words.
InputDriver::Picture pictureOf(::HICON icon)
{
    InputDriver::Picture picture;
    ::ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return picture;
    ::BITMAP bitmap{};
    if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        picture.width = bitmap.bmWidth;
        picture.height = bitmap.bmHeight;
        picture.hotX = int(info.xHotspot);
        picture.hotY = int(info.yHotspot);
        ::BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof request.bmiHeader;
        request.bmiHeader.biWidth = bitmap.bmWidth;
        request.bmiHeader.biHeight = -bitmap.bmHeight; // top row first
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        request.bmiHeader.biCompression = BI_RGB;
        picture.pixels.resize(std::size_t(bitmap.bmWidth) * std::size_t(bitmap.bmHeight));
        ::HDC screen = ::GetDC(nullptr);
        if (!::GetDIBits(screen, info.hbmColor, 0, UINT(bitmap.bmHeight), picture.pixels.data(), &request,
                         DIB_RGB_COLORS))
            picture.pixels.clear();
        ::ReleaseDC(nullptr, screen);
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return picture;
}

} // namespace

InputDriver::Picture InputDriver::icon(HWND window)
{
    ::DWORD_PTR icon = 0;
    if (!::SendMessageTimeoutW(nativeOf(window), WM_GETICON, ICON_BIG, 0, SMTO_BLOCK, 5000, &icon))
        return {};
    return pictureOf(reinterpret_cast<::HICON>(icon));
}

InputDriver::Cursor InputDriver::cursor(HWND)
{
    static constexpr int stock[] = {IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_SIZENWSE, IDC_SIZENESW,
                                    IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,    IDC_HAND};
    ::CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetCursorInfo(&info))
        return {};
    Cursor cursor;
    if (!info.hCursor || !(info.flags & CURSOR_SHOWING)) {
        cursor.stock = -1;
        return cursor;
    }
    for (int id : stock)
        if (info.hCursor == ::LoadCursorW(nullptr, MAKEINTRESOURCEW(id)))
            cursor.stock = id;
    cursor.picture = pictureOf(info.hCursor);
    return cursor;
}

std::string InputDriver::glChildPixelsUnreadable() const
{
    // NOTE: Wine renders an OpenGL child window outside its top-level window's surface, which is what GDI
    // reads: GetPixel and BitBlt on the screen or the window, and PrintWindow, give black there (the frames
    // of a top-level GL window do read back).
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return "under Wine, GDI cannot read what an OpenGL child window shows";
    return {};
}

std::string InputDriver::desktopRequestsUnavailable() const
{
    return {};
}

std::string InputDriver::keyRepeatUnavailable() const
{
    // NOTE: repeats come from the keyboard's own driver; a key held through SendInput sends one press.
    return "a key held through SendInput does not repeat";
}

unsigned long InputDriver::pixel(HWND window, int x, int y)
{
    ::POINT point{x, y};
    if (!::ClientToScreen(nativeOf(window), &point))
        return ~0ul;
    ::HDC screen = ::GetDC(nullptr);
    const ::COLORREF colour = ::GetPixel(screen, point.x, point.y);
    ::ReleaseDC(nullptr, screen);
    if (colour == CLR_INVALID)
        return ~0ul;
    return (static_cast<unsigned long>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

} // namespace tessera::test
