#include "WglWindowState.h"

#include "../runtime/KeyNames.h"
#include "../win32/Win32MessageQueue.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tessera::platform {

using wgl::native;
using wgl::portable;
using wgl::WindowState;

namespace {

constexpr wchar_t STATE_PROPERTY[] = L"tessera::platform::window";

// The portable procedure of each class this back end registered, by class name.
class ClassTable {
public:
    void add(const std::wstring& name, WNDPROC procedure)
    {
        std::lock_guard lock(mutex);
        // A later registration of the same name replaces the entry, but windows that already have
        // their state keep the procedure they started with.
        procedures[name] = procedure;
    }

    WNDPROC find(const std::wstring& name)
    {
        std::lock_guard lock(mutex);
        auto found = procedures.find(name);
        return found == procedures.end() ? nullptr : found->second;
    }

private:
    // Guards the map, since one thread may register a class while a window on another looks up its
    // own.
    std::mutex mutex;
    std::unordered_map<std::wstring, WNDPROC> procedures;
};

ClassTable& classes()
{
    // Never destroyed, so a message that arrives while static objects are torn down at exit still
    // finds a valid table.
    static ClassTable* table = new ClassTable;
    return *table;
}

// The window's state, made on its first message (WM_GETMINMAXINFO comes before WM_NCCREATE).
WindowState* stateOf(::HWND window)
{
    if (WindowState* state = wgl::findWindowState(window))
        return state;
    wchar_t className[256];
    if (::GetClassNameW(window, className, 256) == 0)
        return nullptr;
    // Windows of classes not registered here end up with null, and callers must then leave the
    // window to the system.
    WNDPROC procedure = classes().find(className);
    if (!procedure)
        return nullptr;
    // Only the procedure is given; the other members keep their defaults. The property holds the
    // sole lasting pointer to this object, and nativeProcedure deletes it on WM_NCDESTROY.
    WindowState* state = new WindowState{procedure};
    ::SetPropW(window, STATE_PROPERTY, state);
    return state;
}

// WM_CREATE hands the portable procedure the narrow creation record it knows.
LRESULT createMessage(WindowState& state, ::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const CREATESTRUCTW& wide = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
    std::string name = win32::narrow(wide.lpszName);
    // The class may be given as an atom in place of a string pointer; reading that as text would
    // fault, so the name is left empty then.
    std::string className = IS_INTRESOURCE(wide.lpszClass) ? std::string() : win32::narrow(wide.lpszClass);
    CREATESTRUCTA creation{wide.lpCreateParams,
                           win32::handle_cast<HINSTANCE>(wide.hInstance),
                           wide.hMenu,
                           portable(wide.hwndParent),
                           wide.cy,
                           wide.cx,
                           wide.y,
                           wide.x,
                           static_cast<DWORD>(wide.style),
                           name.c_str(),
                           className.c_str(),
                           static_cast<DWORD>(wide.dwExStyle)};
    // The record and both strings live on this stack frame, so the procedure must copy what it
    // wants to keep. Its result goes back unchanged: -1 makes the system abandon the creation.
    return state.procedure(portable(window), message, wParam, reinterpret_cast<LPARAM>(&creation));
}

// A character outside the basic plane comes as two UTF-16 halves; the procedure gets it as one character.
LRESULT charMessage(WindowState& state, ::HWND window, WPARAM wParam, LPARAM lParam)
{
    wchar_t unit = static_cast<wchar_t>(wParam);
    // The first half is only stored, and the procedure hears nothing until the next WM_CHAR. A
    // second first half in a row replaces the stored one.
    if (IS_HIGH_SURROGATE(unit)) {
        state.highSurrogate = unit;
        return 0;
    }
    WPARAM character = wParam;
    // For U+1F600 the halves are 0xD83D and 0xDE00: 0x3D shifted by 10 is 0xF400, plus 0x200 is
    // 0xF600, plus 0x10000 is 0x1F600. A second half with nothing stored is passed on as it came.
    if (IS_LOW_SURROGATE(unit) && state.highSurrogate)
        character = 0x10000 + ((static_cast<WPARAM>(state.highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
    // Cleared after any other unit too, so a first half left without its partner cannot join a
    // later character.
    state.highSurrogate = 0;
    return state.procedure(portable(window), WM_CHAR, character, lParam);
}

// A key sent by scan code alone (KEYEVENTF_SCANCODE) may come with no virtual key: the layout's key for
// that place is given instead, as VK_CONTROL for either Ctrl key, as the system's own messages carry it.
LRESULT keyMessage(WindowState& state, ::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wParam == 0) {
        ::UINT scanCode = scanCodeOfKeyMessage(lParam);
        ::UINT prefixed = (scanCode & 0xFF) | ((scanCode & 0x100) ? 0xE000 : 0);
        ::UINT virtualKey = ::MapVirtualKeyW(prefixed, MAPVK_VSC_TO_VK_EX);
        switch (virtualKey) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            virtualKey = VK_SHIFT;
            break;
        case VK_LCONTROL:
        case VK_RCONTROL:
            virtualKey = VK_CONTROL;
            break;
        case VK_LMENU:
        case VK_RMENU:
            virtualKey = VK_MENU;
            break;
        default:
            break;
        }
        wParam = virtualKey;
    }
    return state.procedure(portable(window), message, wParam, lParam);
}

// The native procedure of every class of this back end: it forwards to the window's portable procedure.
LRESULT CALLBACK nativeProcedure(::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowState* state = stateOf(window);
    if (!state)
        return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        wgl::pointerWindowGone(window);
        LRESULT result = state->procedure(portable(window), message, wParam, lParam);
        ::RemovePropW(window, STATE_PROPERTY);
        delete state;
        return result;
    }
    switch (message) {
    // The system's own creation step reads the wide record: the portable procedure does not take part.
    case WM_NCCREATE:
        return ::DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
        return createMessage(*state, window, message, wParam, lParam);
    case WM_CHAR:
        return charMessage(*state, window, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        return keyMessage(*state, window, message, wParam, lParam);
    case WM_IME_SETCONTEXT:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_CHAR:
        return wgl::compositionMessage(*state, window, message, wParam, lParam);
    // The system keeps a framed window wide enough for its caption buttons; a window here is as small as it
    // is asked to be, as on other back ends. Its portable procedure may still set limits of its own.
    case WM_GETMINMAXINFO:
        reinterpret_cast<::MINMAXINFO*>(lParam)->ptMinTrackSize = ::POINT{1, 1};
        return state->procedure(portable(window), message, wParam, lParam);
    case WM_ACTIVATE:
        wgl::pointerFocusChanged(window, LOWORD(wParam) != WA_INACTIVE);
        return state->procedure(portable(window), message, wParam, lParam);
    // The portable procedure hears a locked pointer's motion as a distance; the system then frees the data.
    case WM_INPUT: {
        WPARAM keys = 0;
        LPARAM distance = 0;
        if (wgl::rawMotion(window, lParam, keys, distance))
            state->procedure(portable(window), WM_INPUT, keys, distance);
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    default:
        return state->procedure(portable(window), message, wParam, lParam);
    }
}

} // namespace

namespace wgl {

// Unlike stateOf it never creates a state, so a window that has had no message yet also gives
// null.
WindowState* findWindowState(::HWND window)
{
    return static_cast<WindowState*>(::GetPropW(window, STATE_PROPERTY));
}

} // namespace wgl

ATOM registerClassEx(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName)
        return 0;
    wgl::becomeDpiAware();
    std::wstring name = win32::widen(windowClass->lpszClassName);
    WNDCLASSEXW native{};
    native.cbSize = sizeof native;
    // Every window keeps its own device context, which its GL context is bound to.
    native.style = windowClass->style | CS_OWNDC;
    native.lpfnWndProc = nativeProcedure;
    native.cbClsExtra = windowClass->cbClsExtra;
    native.cbWndExtra = windowClass->cbWndExtra;
    native.hInstance =
        windowClass->hInstance ? win32::handle_cast<HINSTANCE__*>(windowClass->hInstance) : ::GetModuleHandleW(nullptr);
    native.hIcon = win32::handle_cast<HICON__*>(windowClass->hIcon);
    native.hCursor = win32::handle_cast<HICON__*>(windowClass->hCursor);
    native.hbrBackground = win32::handle_cast<HBRUSH__*>(windowClass->hbrBackground);
    native.lpszClassName = name.c_str();
    native.hIconSm = win32::handle_cast<HICON__*>(windowClass->hIconSm);
    ATOM atom = ::RegisterClassExW(&native);
    if (atom)
        classes().add(name, windowClass->lpfnWndProc);
    return atom;
}

HICON loadIcon(HINSTANCE instance, int id)
{
    return win32::handle_cast<HICON>(::LoadIconW(win32::handle_cast<HINSTANCE__*>(instance), MAKEINTRESOURCEW(id)));
}

HCURSOR loadCursor(HINSTANCE instance, int id)
{
    return win32::handle_cast<HCURSOR>(::LoadCursorW(win32::handle_cast<HINSTANCE__*>(instance), MAKEINTRESOURCEW(id)));
}

HWND createWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE instance, void* parameter)
{
    if (!className)
        return nullptr;
    std::wstring wideClass = win32::widen(className);
    std::wstring wideName = win32::widen(windowName);
    HINSTANCE__* module = instance ? win32::handle_cast<HINSTANCE__*>(instance) : ::GetModuleHandleW(nullptr);
    win32::prepareForWindows();
    // The creation messages reach nativeProcedure before this call returns, so the portable
    // procedure has handled WM_CREATE by the time the caller gets the handle.
    return portable(::CreateWindowExW(exStyle, wideClass.c_str(), wideName.c_str(), style, x, y, width, height,
                                      native(parent), static_cast<HMENU>(menu), module, parameter));
}

BOOL destroyWindow(HWND window)
{
    return ::DestroyWindow(native(window));
}

BOOL isWindow(HWND window)
{
    return window && ::IsWindow(native(window)) ? TRUE : FALSE;
}

BOOL showWindow(HWND window, int command)
{
    // ShowWindow answers whether the window was visible before, not whether it worked, so success
    // is judged from the handle instead.
    if (!isWindow(window))
        return FALSE;
    ::ShowWindow(native(window), command);
    return TRUE;
}

BOOL updateWindow(HWND window)
{
    return ::UpdateWindow(native(window));
}

BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    return ::SetWindowPos(native(window), native(insertAfter), x, y, width, height, flags);
}

BOOL getClientRect(HWND window, RECT* rectangle)
{
    return ::GetClientRect(native(window), reinterpret_cast<::RECT*>(rectangle));
}

BOOL getWindowRect(HWND window, RECT* rectangle)
{
    return ::GetWindowRect(native(window), reinterpret_cast<::RECT*>(rectangle));
}

BOOL clientToScreen(HWND window, POINT* point)
{
    return ::ClientToScreen(native(window), reinterpret_cast<::POINT*>(point));
}

// A top-level window that is no pop-up always gets a caption from the system (WS_OVERLAPPED is 0): its
// frame is reckoned with the caption, or the client area would come out short by the caption's height.
BOOL adjustWindowRectEx(RECT* rectangle, DWORD style, BOOL menu, DWORD exStyle)
{
    if ((style & (WS_CHILD | WS_POPUP)) == 0)
        style |= WS_CAPTION;
    return ::AdjustWindowRectEx(reinterpret_cast<::RECT*>(rectangle), style, menu, exStyle);
}

BOOL setWindowText(HWND window, const char* text)
{
    return ::SetWindowTextW(native(window), win32::widen(text).c_str());
}

int getWindowText(HWND window, char* text, int capacity)
{
    if (!text || capacity <= 0)
        return 0;
    text[0] = 0;
    int length = ::GetWindowTextLengthW(native(window));
    // The length counts UTF-16 units without the terminator, hence one more. It may be larger than
    // the real text; the zero fill and c_str() end the string at the right place.
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(native(window), wide.data(), length + 1);
    std::string bytes = win32::narrow(wide.c_str());
    // Capacity counts UTF-8 bytes including the terminator: "hello" with a capacity of 4 copies 3
    // bytes, ends them with a null and returns 3.
    std::size_t copied = std::min(bytes.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, bytes.data(), copied);
    text[copied] = 0;
    return static_cast<int>(copied);
}

LONG_PTR setWindowLongPtr(HWND window, int index, LONG_PTR value)
{
    // The system's own slot must go on holding nativeProcedure, which does the message
    // conversions, so subclassing swaps the pointer in the state. The old one is returned for use
    // with callWindowProc.
    if (index == GWLP_WNDPROC) {
        WindowState* state = stateOf(native(window));
        if (!state || !value)
            return 0;
        WNDPROC previous = state->procedure;
        state->procedure = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<LONG_PTR>(previous);
    }
    return ::SetWindowLongPtrW(native(window), index, value);
}

LONG_PTR getWindowLongPtr(HWND window, int index)
{
    // Answers the portable procedure, matching setWindowLongPtr; the system would give
    // nativeProcedure.
    if (index == GWLP_WNDPROC) {
        WindowState* state = stateOf(native(window));
        return state ? reinterpret_cast<LONG_PTR>(state->procedure) : 0;
    }
    return ::GetWindowLongPtrW(native(window), index);
}

LRESULT callWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called directly, as these are portable procedures and the message was already converted when
    // nativeProcedure received it.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcW(native(window), message, wParam, lParam);
}

LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(native(window), message, wParam, lParam);
}

BOOL trackMouseEvent(TRACKMOUSEEVENT* request)
{
    if (!request)
        return FALSE;
    ::TRACKMOUSEEVENT native{sizeof native, request->dwFlags, wgl::native(request->hwndTrack), request->dwHoverTime};
    return ::TrackMouseEvent(&native);
}

std::int16_t getKeyState(int virtualKey)
{
    // The sign carries the key's state: a negative value means it is down. It is in step with the
    // messages this thread has taken from its queue.
    return static_cast<std::int16_t>(::GetKeyState(virtualKey));
}

std::int16_t getAsyncKeyState(int virtualKey)
{
    // Reads the key as it is at the moment of the call, whatever messages are still waiting.
    return static_cast<std::int16_t>(::GetAsyncKeyState(virtualKey));
}

int getKeyNameText(LPARAM lParam, char* text, int capacity)
{
    if (!text || capacity <= 0)
        return 0;
    text[0] = '\0';
    std::string name;
    if (const char* fixed = keyNameOfScanCode(scanCodeOfKeyMessage(lParam))) {
        name = fixed;
    } else {
        wchar_t wide[64] = {};
        // Only the scan code and the extended bit: "do not care" about left and right is left off.
        if (::GetKeyNameTextW(static_cast<LONG>(lParam & (0x1FFL << 16)), wide, 64) <= 0)
            return 0;
        name = win32::narrow(wide);
    }
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(capacity - 1));
    // NOTE: a name cut short ends before the last whole character.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    name.copy(text, length);
    text[length] = '\0';
    return static_cast<int>(length);
}

} // namespace tessera::platform
