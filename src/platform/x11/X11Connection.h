#pragma once

#include "../windowing/WindowingConnection.h"
#include "X11ClipboardState.h"
#include "X11Surface.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace tessera::platform::x11 {

// How a source device's raw motion reads (XInput 2): a delta, an absolute position on the device's
// range, or for the server's test device either one; and the last place on the screen its absolute
// motion named (the pointer's, at first).
struct RawDevice {
    enum class Kind { relative, absolute, test } kind = Kind::relative;
    double minimum[2]{0.0, 0.0};
    double maximum[2]{0.0, 0.0};
    double place[2]{0.0, 0.0};
};

// The connection's pointer grab: the window with the capture, the window that holds the pointer and how,
// and while it is locked the 1 x 1 window it is confined to, with its place on the screen.
struct PointerGrab {
    ::Window captured = 0;
    ::Window holder = 0;
    UINT mode = POINTER_FREE;
    ::Window pin = 0;
    double x = 0.0;
    double y = 0.0;
    std::unordered_map<int, RawDevice> devices;
    // The XInput extension's major opcode; 0 before it was asked, -1 when the server has no XInput 2.2.
    int inputOpcode = 0;
};

// One thread's connection to the X server: the shared core's connection with the X display it reads
// events from. Other threads use the display only for GL (Xlib's own locking, enabled first, makes that
// safe).
class Connection : public windowing::Connection {
public:
    // The X11 back end's connection of the calling thread, or null.
    static std::shared_ptr<Connection> current();
    // A new connection to the display DISPLAY names, with Xlib set up for threads and errors first; null,
    // after a report naming the display (once per process), when it cannot be reached.
    static Display* openDisplay();
    // The connect entry of the back end's table.
    static std::shared_ptr<windowing::Connection> connect();

    explicit Connection(Display* display);
    ~Connection() override;

    Display* display() const { return xDisplay; }
    int screen() const { return xScreen; }
    ::Window root() const { return rootWindow; }

    WindowPointer windowByXid(::Window xid) const;

    // Reads the pending X events and translates them.
    void drainEvents();
    // Reloads the key map from the server's keyboard mapping.
    void loadKeyMap();

    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom netWmName = 0;
    Atom utf8String = 0;
    Atom netWmIcon = 0;
    // The server's cursors made on this connection, by their images' serials; they go with the connection.
    std::unordered_map<std::uint64_t, Cursor> cursors;
    // The input method the windows' input contexts are on; null when none opened.
    XIM inputMethod = nullptr;
    // The last key press the input method took. A server sends the keys it does not use back; that copy
    // (same key code and time) types the key's characters but is no second press.
    unsigned int takenKeycode = 0;
    Time takenTime = 0;
    // What this connection's windows offer on the clipboard (see X11Clipboard.h).
    ClipboardState clipboard;
    // The pointer grab and its raw motion (see X11Pointer.cpp).
    PointerGrab pointerGrab;

private:
    void carryOnWithoutServer();

    Display* xDisplay;
    int xScreen;
    ::Window rootWindow;

    // Set when another client killed this connection while the server stays; then carriedOn once its
    // windows count as destroyed.
    std::atomic<bool> broken{false};
    bool carriedOn = false;
};

inline Connection& x11Of(windowing::Connection& connection)
{
    return static_cast<Connection&>(connection);
}

} // namespace tessera::platform::x11
