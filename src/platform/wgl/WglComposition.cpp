#include "WglWindowState.h"

#include <platform/Utf8.h>

#include <string>

// Input-method composition on IMM. By default the system's input method shows the pre-edit in a window of
// its own, and its result reaches the window as WM_IME_CHAR, which the default procedure turns into
// WM_CHAR: the portable procedure sees none of the WM_IME_ messages. A top-level window that shows the
// pre-edit itself gets WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION (without GCS_RESULTSTR) and
// WM_IME_ENDCOMPOSITION; the result string is taken here and handed on once, as WM_CHAR with whole code
// points, and the system's own road to WM_CHAR (the default procedure's WM_IME_CHAR) is not taken.
namespace tessera::platform {

using wgl::native;
using wgl::portable;
using wgl::WindowState;

namespace {

// The window the input method types into: the focus window when it lies in the top-level window.
::HWND typingWindow(::HWND top)
{
    ::HWND focus = ::GetFocus();
    return focus && (focus == top || ::IsChild(top, focus)) ? focus : top;
}

// The top-level window of a window of this thread that shows its pre-edit itself; null otherwise.
::HWND ownTopLevel(HWND window)
{
    ::HWND top = ::GetAncestor(native(window), GA_ROOT);
    if (!top || ::GetWindowThreadProcessId(top, nullptr) != ::GetCurrentThreadId())
        return nullptr;
    return top;
}

bool showsPreedit(::HWND window)
{
    ::HWND top = ::GetAncestor(window, GA_ROOT);
    WindowState* state = top ? wgl::findWindowState(top) : nullptr;
    return state && state->compositionInWindow;
}

// One of the context's strings (GCS_COMPSTR, GCS_RESULTSTR), as UTF-16.
std::wstring compositionString(::HIMC context, ::DWORD which)
{
    ::LONG bytes = ::ImmGetCompositionStringW(context, which, nullptr, 0);
    if (bytes <= 0)
        return std::wstring();
    std::wstring text(static_cast<std::size_t>(bytes) / sizeof(wchar_t), L'\0');
    bytes = ::ImmGetCompositionStringW(context, which, text.data(), static_cast<::DWORD>(bytes));
    text.resize(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0);
    return text;
}

// Code points of UTF-16 text; an unpaired half is dropped.
std::u32string codePointsOf(const std::wstring& text)
{
    std::u32string points;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00));
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            points.push_back(unit);
        }
    }
    return points;
}

LRESULT compositionChanged(WindowState& state, ::HWND window, LPARAM lParam)
{
    if (lParam & GCS_RESULTSTR) {
        if (::HIMC context = ::ImmGetContext(window)) {
            std::u32string result = codePointsOf(compositionString(context, GCS_RESULTSTR));
            ::ImmReleaseContext(window, context);
            for (char32_t character : result)
                state.procedure(portable(window), WM_CHAR, static_cast<WPARAM>(character), 1);
        }
    }
    if (LPARAM changed = lParam & (GCS_COMPSTR | GCS_CURSORPOS))
        state.procedure(portable(window), WM_IME_COMPOSITION, 0, changed);
    return 0;
}

} // namespace

namespace wgl {

LRESULT compositionMessage(WindowState& state, ::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!showsPreedit(window))
        return ::DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_IME_SETCONTEXT:
        // The input method shows no composition window of its own; its candidate window stays.
        return ::DefWindowProcW(window, message, wParam, lParam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return state.procedure(portable(window), message, 0, 0);
    case WM_IME_COMPOSITION:
        return compositionChanged(state, window, lParam);
    default:
        // WM_IME_CHAR: the result string was handed on already.
        return 0;
    }
}

} // namespace wgl

BOOL setCompositionInWindow(HWND window, BOOL inWindow)
{
    ::HWND top = ownTopLevel(window);
    WindowState* state = top ? wgl::findWindowState(top) : nullptr;
    if (!state)
        return FALSE;
    state->compositionInWindow = inWindow != FALSE;
    if (!inWindow)
        return FALSE;
    ::HWND typing = typingWindow(top);
    ::HIMC context = ::ImmGetContext(typing);
    if (!context)
        return FALSE;
    ::ImmReleaseContext(typing, context);
    return TRUE;
}

BOOL getCompositionText(HWND window, std::string& text, int* caret)
{
    ::HWND top = ownTopLevel(window);
    if (!top || !showsPreedit(top))
        return FALSE;
    ::HWND typing = typingWindow(top);
    ::HIMC context = ::ImmGetContext(typing);
    if (!context)
        return FALSE;
    std::wstring wide = compositionString(context, GCS_COMPSTR);
    ::LONG units = ::ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
    ::ImmReleaseContext(typing, context);
    std::u32string points = codePointsOf(wide);
    text.clear();
    for (char32_t point : points)
        appendUtf8(text, point);
    if (caret) {
        // The caret counts UTF-16 units: a pair is one code point.
        std::size_t before = units > 0 ? std::min(static_cast<std::size_t>(units), wide.size()) : 0;
        *caret = static_cast<int>(codePointsOf(wide.substr(0, before)).size());
    }
    return TRUE;
}

BOOL setCompositionCaret(HWND window, const RECT& caret)
{
    ::HWND top = ownTopLevel(window);
    if (!top)
        return FALSE;
    ::HWND typing = typingWindow(top);
    ::RECT area{caret.left, caret.top, caret.right, caret.bottom};
    // The context's coordinates are those of the window it types into.
    ::MapWindowPoints(top, typing, reinterpret_cast<::POINT*>(&area), 2);
    ::HIMC context = ::ImmGetContext(typing);
    if (!context)
        return FALSE;
    ::COMPOSITIONFORM composition{};
    composition.dwStyle = CFS_POINT;
    composition.ptCurrentPos = ::POINT{area.left, area.top};
    ::BOOL placed = ::ImmSetCompositionWindow(context, &composition);
    ::CANDIDATEFORM candidates{};
    candidates.dwIndex = 0;
    candidates.dwStyle = CFS_EXCLUDE;
    candidates.ptCurrentPos = ::POINT{area.left, area.bottom};
    candidates.rcArea = area;
    ::ImmSetCandidateWindow(context, &candidates);
    ::ImmReleaseContext(typing, context);
    return placed ? TRUE : FALSE;
}

} // namespace tessera::platform
