#include "X11Connection.h"

#include "X11DisplayLoss.h"
#include "X11ErrorTrap.h"
#include "X11Events.h"
#include "X11InputMethod.h"
#include "X11Keyboard.h"
#include "X11Window.h"

#include <X11/XKBlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>

#include <pthread.h>

namespace tessera::platform::x11 {

namespace {

std::once_flag xlibReady;

// Xlib must be told about threads before any other call; the error handlers replace the default ones that
// end the process.
void prepareXlib()
{
    XInitThreads();
    ErrorTrap::installHandler();
    DisplayLoss::installHandlers();
}

// Said once: a program without a display fails every window it tries, and the first failure tells why.
void reportUnreachableDisplay()
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    const char* name = XDisplayName(nullptr);
    std::string text = name && *name ? "Cannot open the X display \"" + std::string(name) + "\"."
                                     : std::string("Cannot open an X display: DISPLAY is not set.");
    text += " To render without a display, set TESSERA_PLATFORM=headless.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// NOTE: a write to the socket of a server that has just gone raises SIGPIPE in the writing thread, which
// would end the process by a signal before the display loss is reported. Blocked in the threads that talk
// to the server, the write fails with EPIPE instead; the rest of the program keeps its own SIGPIPE.
void blockBrokenPipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

std::shared_ptr<Connection> Connection::current()
{
    std::shared_ptr<windowing::Connection> connection = windowing::Connection::current();
    return std::static_pointer_cast<Connection>(connection);
}

Display* Connection::openDisplay()
{
    std::call_once(xlibReady, prepareXlib);
    blockBrokenPipeSignal();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        reportUnreachableDisplay();
    return display;
}

std::shared_ptr<windowing::Connection> Connection::connect()
{
    Display* display = openDisplay();
    if (!display)
        return nullptr;
    return std::make_shared<Connection>(display);
}

Connection::Connection(Display* display)
    : windowing::Connection(windowing::x11Backend(), currentThreadId(), ConnectionNumber(display)), xDisplay(display),
      xScreen(DefaultScreen(display)), rootWindow(RootWindow(display, xScreen))
{
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    // Held keys then repeat as presses only, so a repeat is told from a new press by the key's state.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    loadKeyMap();
    openInputMethod(*this);
    watchDisplayChanges(*this);
    DisplayLoss::watch(display, &broken);
}

Connection::~Connection()
{
    // A killed connection cannot answer the method's farewell; closing the display frees it.
    if (!broken)
        closeInputMethod(*this);
    XCloseDisplay(xDisplay);
    DisplayLoss::unwatch(xDisplay, &broken);
}

void Connection::loadKeyMap()
{
    keyMap.clear();
    int first = 0;
    int last = 0;
    XDisplayKeycodes(xDisplay, &first, &last);
    for (int keycode = first; keycode <= last && keycode < 256; ++keycode)
        keyMap.set(unsigned(keycode), virtualKeyFromKeysym(XkbKeycodeToKeysym(xDisplay, KeyCode(keycode), 0, 0)));
}

WindowPointer Connection::windowByXid(::Window xid) const
{
    for (const WindowPointer& window : allWindows()) {
        if (xidOf(*window) == xid)
            return window->destroyed ? nullptr : window;
    }
    return nullptr;
}

void Connection::drainEvents()
{
    // NOTE: XPending also reads what has arrived on the socket and flushes our requests, so nothing that
    // Xlib already buffered is left behind when the thread goes back to poll().
    while (isCurrent() && XPending(xDisplay)) {
        XEvent event;
        XNextEvent(xDisplay, &event);
        // The input method takes the events it needs (a dead key's press, its own protocol's messages).
        bool taken = XFilterEvent(&event, None);
        if (!taken || event.type == KeyPress)
            translateEvent(*this, event, taken);
    }
    if (broken && !carriedOn)
        carryOnWithoutServer();
}

// Another client killed the connection, and the server with it destroyed every window of it: the windows
// go as if that client had destroyed them one by one. The socket reads its end for ever: it is no longer
// polled.
void Connection::carryOnWithoutServer()
{
    carriedOn = true;
    stopPolling();
    for (const WindowPointer& window : allWindows()) {
        bool wasLost = window->lost.exchange(true);
        if (window->isTopLevel() && !wasLost)
            post(*window, WM_CLOSE, 0, 0);
    }
}

} // namespace tessera::platform::x11
