#include "X11InputMethod.h"

#include <platform/Utf8.h>

#include "X11Keyboard.h"
#include "X11Surface.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <mutex>
#include <vector>

namespace tessera::platform::x11 {

namespace {

// The locale and the modifiers are the process's: one connection at a time changes them.
std::mutex localeLock;

bool isUtf8Locale()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A method in the current locale: the one XMODIFIERS names (an input-method server) or, with `builtIn`,
// Xlib's own.
XIM openMethod(Display* display, bool builtIn)
{
    if (!XSupportsLocale() || !XSetLocaleModifiers(builtIn ? "@im=none" : ""))
        return nullptr;
    return XOpenIM(display, nullptr, nullptr, nullptr);
}

// Sets LC_CTYPE to the locale when it is a UTF-8 one that Xlib supports.
bool useUtf8Locale(const char* name)
{
    return std::setlocale(LC_CTYPE, name) && isUtf8Locale() && XSupportsLocale();
}

void postToWindow(const WindowState& window, UINT message, LPARAM lParam, WPARAM wParam = 0)
{
    if (std::shared_ptr<windowing::Connection> connection = window.connection.lock())
        connection->post(window, message, wParam, lParam);
}

// Snapshots kept for messages not yet handled; a window that never handles them keeps no more than these.
constexpr std::size_t MAXIMUM_SNAPSHOTS = 256;

// A composition shown in the window ends with its context: the window hears of it as of any other end.
void endComposition(WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.composing)
        postToWindow(window, WM_IME_ENDCOMPOSITION, 0);
    surface.composing = false;
    surface.preedit.clear();
    surface.preeditCaret = 0;
}

// The server of the input method went away: its contexts went with it.
void methodDestroyed(XIM, XPointer clientData, XPointer)
{
    auto* connection = reinterpret_cast<Connection*>(clientData);
    connection->inputMethod = nullptr;
    for (const WindowPointer& window : connection->allWindows()) {
        if (window->surface) {
            surfaceOf(*window).inputContext = nullptr;
            surfaceOf(*window).preeditInWindow = false;
            endComposition(*window);
        }
    }
}

// The pre-edit callbacks, called from XFilterEvent on the owner thread with the window as client data.
Bool preeditStarted(XIC, XPointer clientData, XPointer)
{
    auto& window = *reinterpret_cast<WindowState*>(clientData);
    Surface& surface = surfaceOf(window);
    if (!surface.composing)
        postToWindow(window, WM_IME_STARTCOMPOSITION, 0);
    surface.composing = true;
    surface.preedit.clear();
    surface.preeditCaret = 0;
    // No limit on the pre-edit's length.
    return -1;
}

void preeditDone(XIM, XPointer clientData, XPointer)
{
    endComposition(*reinterpret_cast<WindowState*>(clientData));
}

std::u32string textOf(const XIMText* text)
{
    if (!text || text->length == 0)
        return std::u32string();
    if (text->encoding_is_wchar) {
        std::u32string wide;
        for (unsigned short i = 0; text->string.wide_char && i < text->length; ++i)
            wide.push_back(static_cast<char32_t>(text->string.wide_char[i]));
        return wide;
    }
    // The method was opened in a UTF-8 locale: its multi-byte text is UTF-8.
    return text->string.multi_byte ? codePointsOfUtf8(text->string.multi_byte) : std::u32string();
}

int clampedCaret(long caret, const std::u32string& text)
{
    return static_cast<int>(std::clamp<long>(caret, 0, static_cast<long>(text.size())));
}

// Some methods draw before they start: the window sees a start first all the same.
void changed(WindowState& window, LPARAM what)
{
    Surface& surface = surfaceOf(window);
    if (!surface.composing) {
        surface.composing = true;
        postToWindow(window, WM_IME_STARTCOMPOSITION, 0);
    }
    std::uintptr_t serial = ++surface.lastSnapshot;
    surface.snapshots.push_back(Surface::PreeditSnapshot{serial, surface.preedit, surface.preeditCaret});
    if (surface.snapshots.size() > MAXIMUM_SNAPSHOTS)
        surface.snapshots.pop_front();
    postToWindow(window, WM_IME_COMPOSITION, what, serial);
}

void preeditDrawn(XIM, XPointer clientData, XPointer callData)
{
    auto& window = *reinterpret_cast<WindowState*>(clientData);
    const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(callData);
    if (!draw)
        return;
    Surface& surface = surfaceOf(window);
    std::u32string& text = surface.preedit;
    std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(std::max(draw->chg_first, 0)), text.size());
    std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(draw->chg_length, 0)), text.size() - first);
    text.replace(first, length, textOf(draw->text));
    surface.preeditCaret = clampedCaret(draw->caret, text);
    changed(window, GCS_COMPSTR | GCS_CURSORPOS);
}

void preeditCaretMoved(XIM, XPointer clientData, XPointer callData)
{
    auto& window = *reinterpret_cast<WindowState*>(clientData);
    auto* move = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(callData);
    if (!move)
        return;
    Surface& surface = surfaceOf(window);
    long caret = surface.preeditCaret;
    switch (move->direction) {
    case XIMForwardChar:
        ++caret;
        break;
    case XIMBackwardChar:
        --caret;
        break;
    case XIMLineStart:
        caret = 0;
        break;
    case XIMLineEnd:
        caret = static_cast<long>(surface.preedit.size());
        break;
    case XIMAbsolutePosition:
        caret = move->position;
        break;
    default:
        // Word and line moves of a multi-line pre-edit: the caret stays where it is.
        break;
    }
    surface.preeditCaret = clampedCaret(caret, surface.preedit);
    move->position = surface.preeditCaret;
    changed(window, GCS_CURSORPOS);
}

// Status callbacks, for methods that offer pre-edit callbacks only together with them: the window shows
// no status.
void statusIgnored(XIM, XPointer, XPointer)
{
}

// The method's pre-edit callbacks style with a status style it pairs it with; 0 when it has none.
XIMStyle callbacksStyle(XIM method)
{
    XIMStyles* styles = nullptr;
    if (XGetIMValues(method, XNQueryInputStyle, &styles, nullptr) || !styles)
        return 0;
    XIMStyle found = 0;
    for (XIMStyle status : {XIMStatusNothing, XIMStatusNone, XIMStatusCallbacks}) {
        for (unsigned short i = 0; !found && i < styles->count_styles; ++i) {
            if (styles->supported_styles[i] == (XIMPreeditCallbacks | status))
                found = styles->supported_styles[i];
        }
    }
    XFree(styles);
    return found;
}

XIC createCallbacksContext(XIM method, WindowState& window, XIMStyle style)
{
    Surface& surface = surfaceOf(window);
    auto client = reinterpret_cast<XPointer>(&window);
    XICCallback start{client, preeditStarted};
    XIMCallback done{client, preeditDone};
    XIMCallback draw{client, preeditDrawn};
    XIMCallback caret{client, preeditCaretMoved};
    XIMCallback status{client, statusIgnored};
    XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                                XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    XVaNestedList statusList = XVaCreateNestedList(0, XNStatusStartCallback, &status, XNStatusDoneCallback, &status,
                                                   XNStatusDrawCallback, &status, nullptr);
    XIC context = nullptr;
    if (style & XIMStatusCallbacks)
        context = XCreateIC(method, XNInputStyle, style, XNClientWindow, surface.xid, XNFocusWindow, surface.xid,
                            XNPreeditAttributes, preedit, XNStatusAttributes, statusList, nullptr);
    else
        context = XCreateIC(method, XNInputStyle, style, XNClientWindow, surface.xid, XNFocusWindow, surface.xid,
                            XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    XFree(statusList);
    return context;
}

// The spot where the method places what it shows of the composition; not every method or style takes it.
bool applySpot(Surface& surface)
{
    if (!surface.inputContext || !surface.spotKnown)
        return false;
    XVaNestedList attributes = XVaCreateNestedList(0, XNSpotLocation, &surface.spot, nullptr);
    char* refused = XSetICValues(surface.inputContext, XNPreeditAttributes, attributes, nullptr);
    XFree(attributes);
    return refused == nullptr;
}

char32_t latinOrUnicodeOf(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<char32_t>(keysym);
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
        return static_cast<char32_t>(keysym - 0x01000000);
    if (keysym == XK_EuroSign)
        return U'\u20AC';
    return 0;
}

// Without a context: one character from the key's symbol; control characters as the C locale gives them.
std::u32string charactersWithoutContext(XKeyEvent& event)
{
    char text[8];
    KeySym keysym = 0;
    int length = XLookupString(&event, text, sizeof text, &keysym, nullptr);
    if (length == 1 && static_cast<unsigned char>(text[0]) < 0x20)
        return std::u32string(1, static_cast<char32_t>(text[0]));
    if (length == 1 && text[0] == 0x7F)
        return std::u32string(1, U'\x7F');
    char32_t code = latinOrUnicodeOf(keysym);
    return code ? std::u32string(1, code) : std::u32string();
}

} // namespace

void openInputMethod(Connection& connection)
{
    std::lock_guard guard(localeLock);
    XIM method = nullptr;
    if (isUtf8Locale()) {
        method = openMethod(connection.display(), false);
        if (!method)
            method = openMethod(connection.display(), true);
    } else {
        // A server serves the locales of its languages only: the user's own locale (the environment's, which
        // the program may not have taken up) comes before the generic ones. The built-in method takes any.
        std::string previous = std::setlocale(LC_CTYPE, nullptr);
        const char* candidates[] = {"", "C.UTF-8", "en_US.UTF-8"};
        for (const char* name : candidates) {
            if (!method && useUtf8Locale(name))
                method = openMethod(connection.display(), false);
        }
        for (const char* name : candidates) {
            if (!method && useUtf8Locale(name))
                method = openMethod(connection.display(), true);
        }
        std::setlocale(LC_CTYPE, previous.c_str());
    }
    connection.inputMethod = method;
    if (method) {
        XIMCallback destroyed{reinterpret_cast<XPointer>(&connection), methodDestroyed};
        XSetIMValues(method, XNDestroyCallback, &destroyed, nullptr);
    }
}

void closeInputMethod(Connection& connection)
{
    for (const WindowPointer& window : connection.allWindows()) {
        if (window->surface)
            detachInputContext(*window);
    }
    if (connection.inputMethod)
        XCloseIM(connection.inputMethod);
    connection.inputMethod = nullptr;
}

void attachInputContext(Connection& connection, WindowState& window)
{
    detachInputContext(window);
    if (!connection.inputMethod || !window.isTopLevel())
        return;
    Surface& surface = surfaceOf(window);
    XIMStyle style = surface.preeditWanted ? callbacksStyle(connection.inputMethod) : 0;
    if (style)
        surface.inputContext = createCallbacksContext(connection.inputMethod, window, style);
    surface.preeditInWindow = surface.inputContext != nullptr;
    if (!surface.inputContext)
        surface.inputContext = XCreateIC(connection.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                         XNClientWindow, surface.xid, XNFocusWindow, surface.xid, nullptr);
    if (!surface.inputContext)
        return;
    applySpot(surface);
    // The method may need events of its own on the window (a server's key forwarding).
    long wanted = 0;
    XGetICValues(surface.inputContext, XNFilterEvents, &wanted, nullptr);
    XWindowAttributes attributes{};
    if (wanted && XGetWindowAttributes(connection.display(), surface.xid, &attributes))
        XSelectInput(connection.display(), surface.xid, attributes.your_event_mask | wanted);
    if (window.active)
        XSetICFocus(surface.inputContext);
}

void detachInputContext(WindowState& window)
{
    Surface& surface = surfaceOf(window);
    if (surface.inputContext)
        XDestroyIC(surface.inputContext);
    surface.inputContext = nullptr;
    surface.preeditInWindow = false;
    endComposition(window);
}

bool setCompositionInWindow(windowing::Connection& shared, WindowState& window, bool inWindow)
{
    Connection& connection = x11Of(shared);
    Surface& surface = surfaceOf(window);
    if (surface.preeditWanted != inWindow) {
        surface.preeditWanted = inWindow;
        if (surface.inputContext || connection.inputMethod)
            attachInputContext(connection, window);
    }
    return inWindow && surface.preeditInWindow;
}

bool getCompositionText(windowing::Connection& connection, WindowState& window, std::string& text, int& caret)
{
    Surface& surface = surfaceOf(window);
    if (!surface.preeditInWindow)
        return false;
    // During a WM_IME_COMPOSITION: the pre-edit as of that message, even when the composition has ended since.
    const std::u32string* shown = surface.composing ? &surface.preedit : nullptr;
    int at = surface.preeditCaret;
    std::deque<Surface::PreeditSnapshot>& snapshots = surface.snapshots;
    auto found = std::find_if(snapshots.begin(), snapshots.end(), [&](const Surface::PreeditSnapshot& snapshot) {
        return connection.handledComposition && snapshot.serial == connection.handledComposition;
    });
    std::u32string kept;
    if (found != snapshots.end()) {
        kept = std::move(found->text);
        at = found->caret;
        shown = &kept;
        snapshots.erase(snapshots.begin(), found + 1);
    }
    if (!shown)
        return false;
    text.clear();
    for (char32_t character : *shown)
        appendUtf8(text, character);
    caret = at;
    return true;
}

bool setCompositionCaret(windowing::Connection&, WindowState& window, const RECT& caret)
{
    Surface& surface = surfaceOf(window);
    auto coordinate = [](long value) { return static_cast<short>(std::clamp<long>(value, -32768, 32767)); };
    surface.spot = XPoint{coordinate(caret.left), coordinate(caret.bottom)};
    surface.spotKnown = true;
    return applySpot(surface);
}

void focusInputContext(WindowState& window, bool focused)
{
    if (!window.surface)
        return;
    if (XIC context = surfaceOf(window).inputContext)
        focused ? XSetICFocus(context) : XUnsetICFocus(context);
}

std::string characterKeyName(windowing::Connection& shared, unsigned int scanCode)
{
    Connection& connection = x11Of(shared);
    unsigned int keycode = keycodeOfScanCode(scanCode);
    if (!keycode)
        return std::string();
    KeySym keysym = XkbKeycodeToKeysym(connection.display(), static_cast<KeyCode>(keycode), 0, 0);
    if (keysym == NoSymbol)
        return std::string();
    // Keys are labelled with their capital letter; Xlib's case mapping needs no locale.
    KeySym lower = 0;
    KeySym upper = 0;
    XConvertCase(keysym, &lower, &upper);
    std::string name;
    if (char32_t code = latinOrUnicodeOf(upper))
        appendUtf8(name, code);
    else if (const char* symbol = XKeysymToString(keysym))
        name = symbol;
    return name;
}

std::u32string charactersOf(WindowState* window, XKeyEvent& event)
{
    XIC context = window && window->surface ? surfaceOf(*window).inputContext : nullptr;
    if (!context)
        return charactersWithoutContext(event);
    std::vector<char> text(64);
    KeySym keysym = 0;
    Status status = 0;
    int length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
    if (status == XBufferOverflow) {
        text.resize(static_cast<std::size_t>(length) + 1);
        length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
    }
    if ((status != XLookupChars && status != XLookupBoth) || length <= 0)
        return std::u32string();
    return codePointsOfUtf8(std::string_view(text.data(), static_cast<std::size_t>(length)));
}

} // namespace tessera::platform::x11
