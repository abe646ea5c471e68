#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>

#include <string>

// Windows: classes with a window procedure, top-level and child windows, painting, input state.
//
// A window belongs to the thread that created it: its procedure runs only there, called while that thread
// waits in its message loop (getMessage), in the order the events arrived. Every call below is for the
// owner thread, except those marked "any thread". A handle of a destroyed window is stale: calls on it fail.
namespace tessera::platform {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_OWNDC = 0x0020;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000; // a top-level window without a frame
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// showWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// setWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;

// getWindowLongPtr / setWindowLongPtr indices; 0 and up address the class's extra window bytes.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_USERDATA = -21;

constexpr DWORD TME_LEAVE = 0x00000002;

// Resource identifiers of the stock icon and cursor.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;

// The class background of the system colour index 4 (window background) plus one.
constexpr std::intptr_t COLOR_WINDOW = 5;

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

// WM_CREATE's lParam points to this record.
struct CREATESTRUCTA {
    void* lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

// WM_GETMINMAXINFO's lParam points to this record; the tracking sizes become the window's size hints.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// Registers a class by name; 0 when the name is taken or the record is incomplete. Any thread.
ATOM registerClassEx(const WNDCLASSEXA* windowClass);
HICON loadIcon(HINSTANCE instance, int id);
// A stock cursor by its IDC_ id (instance null); null for an id that names none.
HCURSOR loadCursor(HINSTANCE instance, int id);

// An icon, or a cursor with its hot spot, drawn from width × height pixels: 0xAARRGGBB words with straight
// (not premultiplied) alpha, the top row first. Null when the size is not positive or above 256, or the hot
// spot lies outside. The caller owns it and destroys it once no window uses it. Any thread.
HICON createIconFromPixels(int width, int height, const std::uint32_t* pixels);
HCURSOR createCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY);
BOOL destroyIcon(HICON icon);
BOOL destroyCursor(HCURSOR cursor);
// The size of an icon made by createIconFromPixels and, when pixels is not null, its pixels (width × height
// words as they were given). Any thread.
BOOL getIconPixels(HICON icon, int* width, int* height, std::uint32_t* pixels);

// Sets the cursor shown while the pointer is over the calling thread's window it is in (null: none, the
// pointer is hidden) and answers the previous one. Windows receive WM_SETCURSOR (wParam the window, low word
// of lParam HTCLIENT) as the pointer moves over them: a procedure sets its cursor there and answers TRUE;
// defWindowProc asks the parent first, then sets the class's cursor. Owner thread.
HCURSOR setCursor(HCURSOR cursor);

// Creates a window owned by the calling thread. Before the call returns the procedure receives
// WM_GETMINMAXINFO (top-level windows), WM_CREATE (returning -1 fails the creation), WM_SIZE and WM_MOVE.
// A top-level window's x and y may be CW_USEDEFAULT; the window has no frame of its own, so its size is its
// client size. The new window's whole client area is invalid.
HWND createWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, void* menu, HINSTANCE instance, void* parameter);
// Sends WM_DESTROY to the window and then to its descendants, and destroys them all.
BOOL destroyWindow(HWND window);
// Any thread.
BOOL isWindow(HWND window);
// Any thread (a call from another thread is run on the owner thread, which must be taking messages).
BOOL showWindow(HWND window, int command);
// Sends WM_PAINT at once when the window is visible and has an invalid area.
BOOL updateWindow(HWND window);
// Moves and/or sizes a window; WM_MOVE and WM_SIZE follow when the position or size changed. Any thread (a
// call from another thread is run on the owner thread, which must be taking messages).
BOOL setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Any thread.
BOOL getClientRect(HWND window, RECT* rectangle);
// In screen coordinates. Any thread.
BOOL getWindowRect(HWND window, RECT* rectangle);
BOOL clientToScreen(HWND window, POINT* point);
// The outer rectangle for a client rectangle: the same rectangle, since the desktop's window manager, not
// the window, draws any frame.
BOOL adjustWindowRectEx(RECT* rectangle, DWORD style, BOOL menu, DWORD exStyle);
// Any thread (runs on the owner thread as for showWindow).
BOOL setWindowText(HWND window, const char* text);
int getWindowText(HWND window, char* text, int capacity);

// The procedure, the user data or a pointer-sized slot of the extra window bytes; set answers the previous
// value (0 on failure). The previous procedure stays callable through callWindowProc.
LONG_PTR setWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR getWindowLongPtr(HWND window, int index);
LRESULT callWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window; WM_PAINT validates it; WM_ERASEBKGND answers 1; everything else 0.
LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once (owner thread only; 0 for a stale handle).
// WM_SETICON (wParam ICON_BIG or ICON_SMALL, lParam the icon or null) gives a top-level window the icon its
// desktop shows and answers the previous one; WM_GETICON answers it. The window does not own the icon.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Adds a rectangle (null: the whole client area) to the invalid area and wakes the owner thread, which then
// sends one WM_PAINT for everything invalidated meanwhile. Any thread.
BOOL invalidateRect(HWND window, const RECT* rectangle, BOOL erase);
// Removes a rectangle (null: all) from the invalid area. Any thread.
BOOL validateRect(HWND window, const RECT* rectangle);
// Fills in the invalid area's bounding rectangle, sends WM_ERASEBKGND when an erase was requested, and
// validates the window.
HDC beginPaint(HWND window, PAINTSTRUCT* paint);
BOOL endPaint(HWND window, const PAINTSTRUCT* paint);

// The window's own device context (every class keeps one per window). Any thread.
HDC getDC(HWND window);
int releaseDC(HWND window, HDC deviceContext);
// Any thread.
HWND windowFromDC(HDC deviceContext);

// Asks for one WM_MOUSELEAVE when the pointer leaves the window (at once if it is already outside).
BOOL trackMouseEvent(TRACKMOUSEEVENT* request);

// Sends every mouse message of the display to the window (points in its client coordinates, also outside
// it) until releaseCapture, and answers the window that had the capture before (null when none). Owner
// thread.
HWND setCapture(HWND window);
BOOL releaseCapture();
// The calling thread's window that has the capture, or null.
HWND getCapture();

// How a window holds the pointer (setPointerMode). Owner thread.
// - POINTER_FREE: as the user moves it.
// - POINTER_CONFINED: the pointer stays inside the window's client area; motion and warps towards the
//   outside stop at its edge.
// - POINTER_LOCKED: the pointer stays where it is (moved inside the client area first, if it was outside),
//   and the window receives the device's own motion as WM_INPUT, beyond the screen's edges too; it takes
//   the pointer's other messages as a window with the capture does.
// Both end while the window's top-level window does not have the keyboard focus, and come back with it.
constexpr UINT POINTER_FREE = 0;
constexpr UINT POINTER_CONFINED = 1;
constexpr UINT POINTER_LOCKED = 2;

// Sets the window's pointer mode (another window of the thread with a mode other than free gives it up);
// FALSE, leaving the pointer free, when the display cannot hold it so (the headless and Wayland back ends,
// an X server without XInput 2). The window keeps the mode until it is set again or the window goes.
BOOL setPointerMode(HWND window, UINT mode);
// The mode set last; POINTER_FREE for a stale handle.
UINT getPointerMode(HWND window);

// Monitors: the parts of the desktop each screen shows, in desktop coordinates.
constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;

struct MONITORINFOEXA {
    DWORD cbSize;
    RECT rcMonitor;
    // What windows may cover: the monitor less the desktop's panels.
    RECT rcWork;
    DWORD dwFlags;
    char szDevice[32];
};

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor, HDC deviceContext, RECT* area, LPARAM data);

// Calls back for each monitor (deviceContext and clip must be null), in the display's order, until the
// callback answers FALSE. Any thread.
BOOL enumDisplayMonitors(HDC deviceContext, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
// The monitor's areas, flags and name; FALSE for a handle of a monitor that has gone. Any thread.
BOOL getMonitorInfo(HMONITOR monitor, MONITORINFOEXA* info);
// The monitor that holds most of the window (by the flags, the nearest or the primary one when none
// does). Owner thread.
HMONITOR monitorFromWindow(HWND window, DWORD flags);
// Shows the top-level window over the whole of the monitor (null: the one it is on), without a frame; back
// with setFullScreen(window, FALSE). Owner thread.
BOOL setFullScreenOn(HWND window, HMONITOR monitor);

// Dots per inch: a scale of 1 is USER_DEFAULT_SCREEN_DPI; 192 is a scale of 2.
constexpr UINT USER_DEFAULT_SCREEN_DPI = 96;

// The monitor's refresh rate in hertz; 0 when the display does not tell it. Any thread.
double getMonitorRefreshRate(HMONITOR monitor);
// The monitor's dots per inch as the desktop scales windows on it. X11: Xft.dpi of the resource database
// when it is set; else the dpi of the monitor's physical size, rounded to a multiple of 48 (a half step of
// scale) and never below 96, when that size is sane; else 96. Win32: the effective dpi of the monitor.
// Headless and Wayland: 96 (the compositor's output scale is not taken yet). Any thread.
UINT getDpiForMonitor(HMONITOR monitor);
// The dots per inch of the monitor the window is on, which its contents are to be drawn at; on X11 and
// Win32 the window receives WM_DPICHANGED when it changes. 0 for a stale handle. Owner thread.
UINT getDpiForWindow(HWND window);
// The dots per inch of the primary monitor, which a new window starts on.
UINT getDpiForSystem();
// adjustWindowRectEx for a window shown at the dpi.
BOOL adjustWindowRectExForDpi(RECT* rectangle, DWORD style, BOOL menu, DWORD exStyle, UINT dpi);

// Shows the top-level window (of a child window: its top-level ancestor) over the whole screen, or as it was
// before. A desktop window manager does it when there is one; without one the window is moved and sized
// over the screen itself, and back. Owner thread.
BOOL setFullScreen(HWND window, BOOL fullScreen);

// Key and button state as of the last event the calling thread's windows received: bit 15 when down.
std::int16_t getKeyState(int virtualKey);
// The state now, asked of the display server.
std::int16_t getAsyncKeyState(int virtualKey);

// The current keyboard layout's name for the key of a key message's lParam (its bits 16-24: scan code and
// extended bit), as the desktop labels it: "Q", "A" for that key on a French layout, "Enter", "Right Ctrl".
// Writes at most capacity - 1 bytes of UTF-8 and a terminating zero; answers the bytes written, 0 for a
// key the layout does not have. Any thread with a window connection (the owner thread of a window).
int getKeyNameText(LPARAM lParam, char* text, int capacity);

// The desktop's clipboard, as UTF-8 text (CF_UNICODETEXT on Windows; the CLIPBOARD selection on X11, as
// UTF8_STRING, STRING or in increments for large texts). Setting makes the window's top-level window the
// clipboard's owner: its owner thread hands the text to other programs while the window lives, until
// another program takes the clipboard over. Getting asks the owner and waits at most `timeout`
// milliseconds for the answer; FALSE when the clipboard holds no text or no answer came. Both may be
// called on any thread: they run on the window's owner thread.
BOOL setClipboardText(HWND window, const std::string& text);
BOOL getClipboardText(HWND window, std::string& text, DWORD timeout = 2000);

// Input-method composition. By default an input method shows the text being composed (pre-edit) in a
// window of its own and the window receives only what is committed, as WM_CHAR. A top-level window can ask
// to show the pre-edit itself: while it is on (TRUE answered), WM_IME_STARTCOMPOSITION comes when a
// composition begins, WM_IME_COMPOSITION (GCS_COMPSTR, GCS_CURSORPOS) each time its text or caret changes,
// WM_IME_ENDCOMPOSITION when it ends; the committed text still comes once as WM_CHAR, one code point each.
// Answers FALSE, changing nothing the window receives, where the input method has no pre-edit to hand over
// (none runs, or it does not offer it; the headless and Wayland displays have none). Owner thread; a child
// window's call applies to its top-level window.
BOOL setCompositionInWindow(HWND window, BOOL inWindow);
// The pre-edit text as it is now, in UTF-8, and the caret in it as a count of code points from its start;
// FALSE when no composition is shown in the window. Owner thread.
BOOL getCompositionText(HWND window, std::string& text, int* caret);
// Where the caret of the text being typed is, in the window's client coordinates, so that the input method
// places its pre-edit and candidate windows there (the rectangle's bottom left is the spot). FALSE where
// no input method takes it. Owner thread.
BOOL setCompositionCaret(HWND window, const RECT& caret);

} // namespace tessera::platform
