#pragma once

// Requests from outside to end the process: an interrupt (Ctrl-C at its terminal or console) and a
// termination request (POSIX: SIGINT and SIGTERM; Win32: the console's Ctrl-C, Ctrl-Break, close, log-off
// and shut-down events).
namespace tessera::platform {

enum class Interrupt {
    interrupt = 1, // Ctrl-C, SIGINT
    terminate = 2, // SIGTERM; the console's Ctrl-Break, close, log-off or shut-down
};

// Called for each request, on a thread of the platform's own, never inside a signal handler: it may lock,
// allocate and post like any other code.
using InterruptReport = void (*)(Interrupt request);

// From now on such a request no longer ends the process: report(request) is called instead. Once one has
// been reported, a second request ends the process at once, as it would have without this (a program
// that hangs while it ends can still be stopped). The first call installs the catching; a later call only
// changes the report. Any thread.
void catchInterrupts(InterruptReport report);

} // namespace tessera::platform
