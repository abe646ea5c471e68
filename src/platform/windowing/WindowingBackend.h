#pragma once

#include "WindowingInput.h"
#include "WindowingState.h"

#include <platform/GlContext.h>
#include <platform/PixelFormat.h>

#include <memory>
#include <string>
#include <vector>

// What a back end below the shared window core implements: one table of display entries and one of
// context entries. The core does everything else — classes, window records and handles, procedures and
// subclassing, the default procedure, painting and invalidation, key state, message packing, pixel-format
// matching, GL context bookkeeping — and calls these entries only on the window's owner thread, unless an
// entry says otherwise.
namespace tessera::platform::windowing {

class Connection;

// The back end's part of a pixel format (an X visual and GLX config, an EGL config, ...).
struct NativeFormat {
    virtual ~NativeFormat() = default;
};

struct Format {
    PIXELFORMATDESCRIPTOR descriptor{};
    int samples = 0;
    bool sRGB = false;
    bool slow = false;
    std::shared_ptr<const NativeFormat> native;
};

// The back end's part of a GL context.
struct NativeContext {
    virtual ~NativeContext() = default;
};

// One monitor of the display, in screen coordinates.
struct Monitor {
    std::string name;
    RECT area{};
    RECT work{};
    bool primary = false;
    // Hertz, 0 when the display does not tell.
    double refreshRate = 0.0;
    // The dots per inch windows on it are drawn at (see getDpiForMonitor).
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
};

// The holdPointer entry of a display that cannot hold the pointer: only letting it go succeeds.
inline bool holdsNoPointer(Connection&, WindowState&, UINT mode)
{
    return mode == POINTER_FREE;
}

struct DisplayEntries {
    // The calling thread's new connection to the display server, its event descriptor set; null, after
    // a report of why, when there is no display to reach.
    std::shared_ptr<Connection> (*connect)();
    // Reads every event already pending on the connection (also those it has buffered) and turns them into
    // window messages through the input and window calls of the core.
    void (*drain)(Connection& connection);
    // Makes the requests so far reach the display server; with `wait`, waits until it has handled them.
    void (*flush)(Connection& connection, bool wait);
    // The size of the screen windows are shown on.
    POINT (*screenSize)(Connection& connection);

    // The window's surface at its geometry, inside its parent's surface (a top-level one on the screen),
    // not shown; false when the display refuses it. A top-level surface carries the window's title.
    bool (*createSurface)(Connection& connection, WindowState& window);
    // Lets the surface go. `onServer` is false for the descendants of a window destroyed with it, whose
    // server side goes with their ancestor's.
    void (*destroySurface)(Connection& connection, WindowState& window, bool onServer);
    void (*mapSurface)(Connection& connection, WindowState& window, bool shown);
    // Moves and/or sizes the surface from one geometry to the other.
    void (*configureSurface)(Connection& connection, WindowState& window, const Geometry& from, const Geometry& to);
    void (*setTitle)(Connection& connection, WindowState& window, const std::string& title);
    // The tracking sizes of a top-level window, as the desktop is to enforce them.
    void (*setSizeLimits)(Connection& connection, WindowState& window, const MINMAXINFO& limits);
    // Asks a desktop window manager to show the top-level window over the whole screen or as before;
    // false when there is none (the core then covers the screen with the window itself).
    bool (*askFullScreen)(Connection& connection, WindowState& window, bool fullScreen);
    // Whether the pointer is inside the window now.
    bool (*isPointerInside)(Connection& connection, WindowState& window);
    // The keys (by the connection's key codes) and buttons held now, asked of the display server.
    void (*queryInput)(Connection& connection, InputState& state);
    // The current layout's label of the key with the scan code (set 1, 0x100 for an extended key) when it
    // types a character ("Q", "A"), in UTF-8; empty for the other keys, which keyNameOfScanCode names.
    std::string (*characterKeyName)(Connection& connection, unsigned int scanCode);
    // Makes the top-level window the owner of the clipboard, holding the UTF-8 text; false when the display
    // refuses.
    bool (*setClipboardText)(Connection& connection, WindowState& window, const std::string& text);
    // The clipboard's text in UTF-8, asked through the top-level window; false when there is none or the
    // owner did not answer within the time-out (milliseconds).
    bool (*getClipboardText)(Connection& connection, WindowState& window, std::string& text, unsigned int timeout);
    // Whether the window's surface has gone from the display server (another client destroyed it) before
    // the notice has been drained. Asked after a GL error only, on the thread whose context draws to it.
    bool (*isSurfaceGone)(Connection& connection, WindowState& window);
    // The icons the desktop is to show for the top-level window (either may be null: none of that size).
    void (*setIcons)(Connection& connection, WindowState& window, const IconImage* big, const IconImage* small);
    // The cursor shown while the pointer is over the window.
    void (*showCursor)(Connection& connection, WindowState& window, const IconImage& cursor);
    // Sends every pointer event to the window (null: as the pointer's position says again).
    void (*capturePointer)(Connection& connection, WindowState* window);
    // The monitors as the display has them now, the primary one first; the screen as one monitor when the
    // display tells none.
    std::vector<Monitor> (*monitors)(Connection& connection);
    // Holds the pointer for the window as a POINTER_ mode of Window.h says; POINTER_FREE lets it go. One
    // window of a connection at most holds it (the core frees the previous one first), and the core lets
    // it go while the window's top-level window has lost the focus. A locked window's motion comes back
    // through input::pointerMovedBy. False, holding nothing, when the display cannot; a back end that
    // leaves the entry out answers so.
    bool (*holdPointer)(Connection& connection, WindowState& window, UINT mode) = &holdsNoPointer;

    // Input-method composition, for the top-level window; left null by a display without input methods,
    // which then has none (see setCompositionInWindow). Turns the pre-edit shown in the window on or off;
    // false when the input method has none to hand over.
    bool (*setCompositionInWindow)(Connection& connection, WindowState& window, bool inWindow) = nullptr;
    // The pre-edit text (UTF-8) and caret (code points); false when none is shown in the window.
    bool (*getCompositionText)(Connection& connection, WindowState& window, std::string& text, int& caret) = nullptr;
    // The caret of the text being typed, in the window's client coordinates.
    bool (*setCompositionCaret)(Connection& connection, WindowState& window, const RECT& caret) = nullptr;
};

struct ContextEntries {
    // The display's window-capable RGBA formats, in its own order; format n is entry n - 1. Asked once per
    // process, on any thread, and shared by every connection: what it keeps must not be tied to one.
    std::vector<Format> (*loadFormats)();
    // Gives the window's surface what the format needs (a visual of its own, an off-screen buffer, ...).
    bool (*applyFormat)(Connection& connection, WindowState& window, const Format& format);
    // A legacy (compatibility) context for the format; null when the display refuses it.
    std::unique_ptr<NativeContext> (*createContext)(Connection& connection, const Format& format);
    // A context of the request's version, profile and flags for the format, sharing objects with `share`
    // when that is given (a context of the same back end); null when the display refuses it.
    std::unique_ptr<NativeContext> (*createContextWith)(Connection& connection, const Format& format,
                                                        const GlContextRequest& request, NativeContext* share);
    // Binds the context to the window's surface on the calling thread; false, binding nothing, on failure.
    bool (*makeCurrent)(Connection& connection, NativeContext& context, WindowState& window);
    // Unbinds the calling thread's context.
    void (*releaseCurrent)(Connection& connection);
    bool (*swapBuffers)(Connection& connection, WindowState& window);
    // The swap interval of the calling thread's current context, which draws to the window; false when the
    // display has no swap control.
    bool (*setSwapInterval)(Connection& connection, WindowState& window, int interval);
    // The swap interval the window's swaps wait for, -1 when the display cannot tell.
    int (*getSwapInterval)(Connection& connection, WindowState& window);
    // The context is current nowhere.
    void (*destroyContext)(Connection& connection, NativeContext& context);
};

struct Backend {
    // As TESSERA_PLATFORM and selectDisplay name it.
    const char* name;
    DisplayEntries display;
    ContextEntries context;
};

// The back end of this process: chosen with selectDisplay or TESSERA_PLATFORM, else the first built one;
// null, after a report, when the setting names none.
const Backend* backend();

// The back ends this build holds; each returns its table.
const Backend& x11Backend();
const Backend& headlessBackend();
const Backend& waylandBackend();

} // namespace tessera::platform::windowing
