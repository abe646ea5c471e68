#pragma once

// The one way back-end files see <windows.h>. Its macros that share a name with a constant of the portable
// headers (the values are the same) are undefined here, and the portable headers come after, so a file
// never sees both spellings: below this header those names are the platform's constants. A constant added
// to a portable header that <windows.h> also defines fails to compile until it is listed here.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#ifndef NOMINMAX
#define NOMINMAX 1
#endif
#include <windows.h>
#include <windowsx.h>

#include <imm.h>

#undef COLOR_WINDOW
#undef CS_HREDRAW
#undef CS_OWNDC
#undef CS_VREDRAW
#undef CW_USEDEFAULT
#undef USER_DEFAULT_SCREEN_DPI
#undef ERROR_ACCESS_DENIED
#undef ERROR_BUSY
#undef ERROR_CANT_RESOLVE_FILENAME
#undef ERROR_DISK_FULL
#undef ERROR_FILENAME_EXCED_RANGE
#undef ERROR_FILE_EXISTS
#undef ERROR_FILE_INVALID
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_FILE_TOO_LARGE
#undef ERROR_INVALID_HANDLE
#undef ERROR_INVALID_PARAMETER
#undef ERROR_NEGATIVE_SEEK
#undef ERROR_NOT_ENOUGH_MEMORY
#undef ERROR_NOT_READY
#undef ERROR_NOT_SUPPORTED
#undef ERROR_NO_MORE_FILES
#undef ERROR_OPEN_FAILED
#undef ERROR_PATH_NOT_FOUND
#undef ERROR_READ_FAULT
#undef ERROR_SEEK
#undef ERROR_SEEK_ON_DEVICE
#undef ERROR_SHARING_VIOLATION
#undef ERROR_SUCCESS
#undef ERROR_TOO_MANY_OPEN_FILES
#undef ERROR_UNRECOGNIZED_MEDIA
#undef ERROR_UNRECOGNIZED_VOLUME
#undef ERROR_WRITE_FAULT
#undef ERROR_WRITE_PROTECT
#undef ERROR_WRONG_DISK
#undef FALSE
#undef FILE_ATTRIBUTE_DIRECTORY
#undef FILE_ATTRIBUTE_NORMAL
#undef FILE_ATTRIBUTE_READONLY
#undef FILE_BEGIN
#undef FILE_CURRENT
#undef FILE_END
#undef FILE_SHARE_READ
#undef GCS_COMPSTR
#undef GCS_CURSORPOS
#undef GCS_RESULTSTR
#undef GENERIC_READ
#undef GENERIC_WRITE
#undef GET_WHEEL_DELTA_WPARAM
#undef GET_X_LPARAM
#undef GET_Y_LPARAM
#undef GM_ADVANCED
#undef GM_COMPATIBLE
#undef GWLP_USERDATA
#undef GWLP_WNDPROC
#undef HIWORD
#undef HTCLIENT
#undef ICON_BIG
#undef ICON_SMALL
#undef IDC_ARROW
#undef IDC_CROSS
#undef IDC_HAND
#undef IDC_IBEAM
#undef IDC_NO
#undef IDC_SIZEALL
#undef IDC_SIZENESW
#undef IDC_SIZENS
#undef IDC_SIZENWSE
#undef IDC_SIZEWE
#undef IDC_WAIT
#undef IDI_APPLICATION
#undef INVALID_SET_FILE_POINTER
#undef LOWORD
#undef MAKELPARAM
#undef MAKEWPARAM
#undef MK_CONTROL
#undef MK_LBUTTON
#undef MK_MBUTTON
#undef MK_RBUTTON
#undef MK_SHIFT
#undef MM_TEXT
#undef MONITORINFOF_PRIMARY
#undef MONITOR_DEFAULTTONEAREST
#undef MONITOR_DEFAULTTONULL
#undef MONITOR_DEFAULTTOPRIMARY
#undef PC_NOCOLLAPSE
#undef PFD_DOUBLEBUFFER
#undef PFD_DRAW_TO_BITMAP
#undef PFD_DRAW_TO_WINDOW
#undef PFD_GENERIC_FORMAT
#undef PFD_MAIN_PLANE
#undef PFD_NEED_PALETTE
#undef PFD_NEED_SYSTEM_PALETTE
#undef PFD_STEREO
#undef PFD_SUPPORT_GDI
#undef PFD_SUPPORT_OPENGL
#undef PFD_TYPE_COLORINDEX
#undef PFD_TYPE_RGBA
#undef RASTERCAPS
#undef RC_PALETTE
#undef SIZE_RESTORED
#undef SWP_NOACTIVATE
#undef SWP_NOCOPYBITS
#undef SWP_NOMOVE
#undef SWP_NOSENDCHANGING
#undef SWP_NOSIZE
#undef SWP_NOZORDER
#undef SW_HIDE
#undef SW_SHOW
#undef TME_LEAVE
#undef TRUE
#undef VK_ADD
#undef VK_APPS
#undef VK_BACK
#undef VK_CAPITAL
#undef VK_CLEAR
#undef VK_CONTROL
#undef VK_DECIMAL
#undef VK_DELETE
#undef VK_DIVIDE
#undef VK_DOWN
#undef VK_END
#undef VK_ESCAPE
#undef VK_EXECUTE
#undef VK_F1
#undef VK_HELP
#undef VK_HOME
#undef VK_INSERT
#undef VK_LBUTTON
#undef VK_LCONTROL
#undef VK_LEFT
#undef VK_LMENU
#undef VK_LSHIFT
#undef VK_LWIN
#undef VK_MBUTTON
#undef VK_MENU
#undef VK_MULTIPLY
#undef VK_NEXT
#undef VK_NUMLOCK
#undef VK_NUMPAD0
#undef VK_OEM_1
#undef VK_OEM_102
#undef VK_OEM_2
#undef VK_OEM_3
#undef VK_OEM_4
#undef VK_OEM_5
#undef VK_OEM_6
#undef VK_OEM_7
#undef VK_OEM_COMMA
#undef VK_OEM_MINUS
#undef VK_OEM_PERIOD
#undef VK_OEM_PLUS
#undef VK_PAUSE
#undef VK_PRINT
#undef VK_PRIOR
#undef VK_RBUTTON
#undef VK_RCONTROL
#undef VK_RETURN
#undef VK_RIGHT
#undef VK_RMENU
#undef VK_RSHIFT
#undef VK_RWIN
#undef VK_SCROLL
#undef VK_SELECT
#undef VK_SEPARATOR
#undef VK_SHIFT
#undef VK_SNAPSHOT
#undef VK_SPACE
#undef VK_SUBTRACT
#undef VK_TAB
#undef VK_UP
#undef WA_ACTIVE
#undef WA_CLICKACTIVE
#undef WA_INACTIVE
#undef WHEEL_DELTA
#undef WM_ACTIVATE
#undef WM_CHAR
#undef WM_CLOSE
#undef WM_CREATE
#undef WM_DESTROY
#undef WM_DISPLAYCHANGE
#undef WM_DPICHANGED
#undef WM_ERASEBKGND
#undef WM_GETICON
#undef WM_GETMINMAXINFO
#undef WM_IME_COMPOSITION
#undef WM_IME_ENDCOMPOSITION
#undef WM_IME_STARTCOMPOSITION
#undef WM_INPUT
#undef WM_KEYDOWN
#undef WM_KEYUP
#undef WM_LBUTTONDBLCLK
#undef WM_LBUTTONDOWN
#undef WM_LBUTTONUP
#undef WM_MBUTTONDOWN
#undef WM_MBUTTONUP
#undef WM_MOUSELEAVE
#undef WM_MOUSEMOVE
#undef WM_MOUSEWHEEL
#undef WM_MOVE
#undef WM_NULL
#undef WM_PAINT
#undef WM_PALETTECHANGED
#undef WM_QUERYNEWPALETTE
#undef WM_QUIT
#undef WM_RBUTTONDBLCLK
#undef WM_RBUTTONDOWN
#undef WM_RBUTTONUP
#undef WM_SETCURSOR
#undef WM_SETICON
#undef WM_SIZE
#undef WM_USER
#undef WS_CAPTION
#undef WS_CHILD
#undef WS_EX_CLIENTEDGE
#undef WS_MAXIMIZEBOX
#undef WS_OVERLAPPED
#undef WS_POPUP
#undef WS_SYSMENU
#undef WS_THICKFRAME
#undef WS_VISIBLE

#include <platform/CriticalSection.h>
#include <platform/DeviceContext.h>
#include <platform/Directory.h>
#include <platform/Event.h>
#include <platform/Fatal.h>
#include <platform/File.h>
#include <platform/GlContext.h>
#include <platform/Handles.h>
#include <platform/LastError.h>
#include <platform/MessageQueue.h>
#include <platform/Messages.h>
#include <platform/PixelFormat.h>
#include <platform/Thread.h>
#include <platform/ThreadLocalSlot.h>
#include <platform/Time.h>
#include <platform/WaitableTimer.h>
#include <platform/Window.h>

#include <cstdint>
#include <string>

namespace tessera::platform::win32 {

// The portable DWORD is 32 bits like Win32's, but a distinct type (unsigned int, not unsigned long):
// pointers to one are never passed as pointers to the other.
static_assert(sizeof(platform::DWORD) == sizeof(::DWORD));
static_assert(sizeof(platform::BOOL) == sizeof(::BOOL));

// The portable records keep the Win32 layouts, so they are handed to the system as they are.
static_assert(sizeof(platform::POINT) == sizeof(::POINT));
static_assert(sizeof(platform::RECT) == sizeof(::RECT));
static_assert(sizeof(platform::PIXELFORMATDESCRIPTOR) == sizeof(::PIXELFORMATDESCRIPTOR));
static_assert(sizeof(platform::PAINTSTRUCT) == sizeof(::PAINTSTRUCT));
static_assert(sizeof(platform::MINMAXINFO) == sizeof(::MINMAXINFO));
static_assert(sizeof(platform::CREATESTRUCTA) == sizeof(::CREATESTRUCTA));
static_assert(sizeof(platform::FindData) == sizeof(::WIN32_FIND_DATAA));
static_assert(sizeof(platform::LOGPALETTE) == sizeof(::LOGPALETTE) + 255 * sizeof(::PALETTEENTRY));
static_assert(sizeof(platform::XFORM) == sizeof(::XFORM));
static_assert(sizeof(platform::TRACKMOUSEEVENT) == sizeof(::TRACKMOUSEEVENT));

// Opaque portable handles are the system's handles, converted at the boundary.
template <typename To, typename From>
To handle_cast(From from)
{
    return reinterpret_cast<To>(from);
}

// UTF-8 (the framework's text) to UTF-16 and back.
std::wstring widen(const char* text);
std::string narrow(const wchar_t* text);

} // namespace tessera::platform::win32
