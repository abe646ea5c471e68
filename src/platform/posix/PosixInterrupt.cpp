#include <platform/Interrupt.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace tessera::platform {

namespace {

std::atomic<InterruptReport> currentReport{nullptr};
// The self-pipe: the handler writes the signal's number, the watcher thread reads it.
int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t caught = 0;
std::once_flag installed;

// Only async-signal-safe calls: write, signal and raise.
void onSignal(int number)
{
    if (caught) {
        // The second request: what the process would have done without us.
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    caught = 1;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    while (write(pipeEnds[1], &byte, 1) < 0 && errno == EINTR) {}
    errno = savedErrno;
}

void* watch(void*)
{
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = read(pipeEnds[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr;
        if (InterruptReport report = currentReport.load())
            report(byte == SIGINT ? Interrupt::interrupt : Interrupt::terminate);
    }
}

void install()
{
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    // The handler must never block on a full pipe.
    fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, watch, nullptr) != 0)
        return;
    pthread_detach(watcher);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted on other threads go on rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

void catchInterrupts(InterruptReport report)
{
    currentReport.store(report);
    std::call_once(installed, install);
}

} // namespace tessera::platform
