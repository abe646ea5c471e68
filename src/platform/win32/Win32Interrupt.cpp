#include "Win32Api.h"

#include <platform/Interrupt.h>

#include <atomic>
#include <mutex>

namespace tessera::platform {

namespace {

std::atomic<InterruptReport> currentReport{nullptr};
std::atomic<bool> caught{false};
std::once_flag installed;

// The system calls this on a thread of its own.
BOOL WINAPI onControl(::DWORD type)
{
    // The second request: the default handling ends the process.
    if (caught.exchange(true))
        return FALSE;
    InterruptReport report = currentReport.load();
    if (!report)
        return FALSE;
    report(type == CTRL_C_EVENT ? Interrupt::interrupt : Interrupt::terminate);
    // After a close, log-off or shut-down the system ends the process as soon as this returns: wait here
    // for the program to end in order (the system allows a few seconds).
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

void catchInterrupts(InterruptReport report)
{
    currentReport.store(report);
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(onControl, TRUE); });
}

} // namespace tessera::platform
