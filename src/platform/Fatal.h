#pragma once

// Failures the platform cannot carry on from. The platform reports them; the framework decides what the
// user is told and how the process ends.
namespace tessera::platform {

enum class Fatal {
    // The connection to the display server broke with the server gone; detail: the display's name.
    DISPLAY_LOST = 1,
    // The connection to the Wayland compositor broke; detail: its socket's name.
    COMPOSITOR_LOST = 2,
    // Another client killed a window's connection (the server stays) while the GL driver was waiting on it
    // for a reply, which the driver follows without checking; detail: the display's name. The window is gone
    // and the driver cannot go on.
    WINDOW_CONNECTION_KILLED = 3,
};

// The exit code when nothing else ends the process: that of an exception that ends it (-1).
constexpr int FATAL_EXIT_CODE = 255;

// Runs on the thread that met the failure, possibly inside a signal handler, while other threads may hold
// any lock: it may call only async-signal-safe functions, such as the two below. It must not return.
using FatalHandler = void (*)(Fatal what, const char* detail);

// Installs the process's handler (null: none). Any thread.
void setFatalHandler(FatalHandler handler);

// Hands the failure to the handler, once per process: a second thread that meets a failure meanwhile
// waits for the first one's end. Without a handler, or when it returns, the process ends with
// FATAL_EXIT_CODE. Async-signal-safe.
[[noreturn]] void reportFatal(Fatal what, const char* detail);

// Writes the text straight to standard output, unbuffered (a stream's lock may be held by a thread that
// will not come back). Async-signal-safe.
void writeFatalText(const char* text);
// Ends the process at once with the code, without the static destructors, which other threads may still be
// using. Async-signal-safe.
[[noreturn]] void endProcessNow(int code);

} // namespace tessera::platform
