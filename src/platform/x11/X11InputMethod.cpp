#include "X11InputMethod.h"

#include <platform/Utf8.h>

#include "X11Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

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

// A method named by XMODIFIERS first (an input-method server), else Xlib's built-in one.
XIM openMethod(Display* display)
{
    for (const char* modifiers : {"", "@im=none"}) {
        if (!XSetLocaleModifiers(modifiers))
            continue;
        if (XIM method = XOpenIM(display, nullptr, nullptr, nullptr))
            return method;
    }
    return nullptr;
}

// The server of the input method went away: its contexts went with it.
void methodDestroyed(XIM, XPointer clientData, XPointer)
{
    auto* connection = reinterpret_cast<Connection*>(clientData);
    connection->inputMethod = nullptr;
    for (const WindowPointer& window : connection->allWindows()) {
        if (window->surface)
            surfaceOf(*window).inputContext = nullptr;
    }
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
        method = openMethod(connection.display());
    } else {
        std::string previous = std::setlocale(LC_CTYPE, nullptr);
        for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
            if (std::setlocale(LC_CTYPE, name) && XSupportsLocale()) {
                method = openMethod(connection.display());
                break;
            }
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
    surface.inputContext = XCreateIC(connection.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                     XNClientWindow, surface.xid, XNFocusWindow, surface.xid, nullptr);
    if (!surface.inputContext)
        return;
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
