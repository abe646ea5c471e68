#include <tessera/application/Application.h>

#include <tessera/system/Thread.h>

#include <platform/Display.h>
#include <platform/Fatal.h>
#include <platform/Interrupt.h>
#include <platform/Thread.h>

#include <atomic>
#include <mutex>

namespace tessera::application {

namespace {

std::atomic<Application*> theApplication{nullptr};

// May run inside a signal handler, with any lock held by a thread that will not come back: it writes and
// ends through the platform's async-signal-safe calls only. The exit code is that of an exception that ends
// the process (-1).
void platformFailed(platform::Fatal what, const char* detail)
{
    switch (what) {
    case platform::Fatal::DISPLAY_LOST:
        platform::writeFatalText("Lost the connection to the X display \"");
        platform::writeFatalText(detail);
        platform::writeFatalText("\".\n");
        break;
    case platform::Fatal::COMPOSITOR_LOST:
        platform::writeFatalText("Lost the connection to the Wayland display \"");
        platform::writeFatalText(detail);
        platform::writeFatalText("\".\n");
        break;
    case platform::Fatal::WINDOW_CONNECTION_KILLED:
        // The window was destroyed from outside, which ends a program as its close does: code 1, also
        // Xlib's own code for a killed connection.
        platform::writeFatalText("The window's connection to the X display \"");
        platform::writeFatalText(detail);
        platform::writeFatalText("\" was killed while the GL driver was using it.\n");
        platform::endProcessNow(1);
    }
    platform::endProcessNow(255);
}

// Orders an interruption against run() taking its thread: either the request's post finds the loop's
// thread, or run() finds the request.
std::mutex interruptionLock;

// The codes a shell shows for a process these requests end: 128 and the signal's number.
constexpr int INTERRUPTED_EXIT_CODE = 130;
constexpr int TERMINATED_EXIT_CODE = 143;

} // namespace

// On the platform's own thread. Without an application to end there is nothing to do in order: the
// process ends as the request would have ended it.
void Application::interrupted(Interruption request)
{
    std::lock_guard guard(interruptionLock);
    Application* application = getApplication();
    if (!application)
        platform::exitProcess(request == Interruption::interrupt ? INTERRUPTED_EXIT_CODE : TERMINATED_EXIT_CODE);
    Interruption none = Interruption::none;
    application->interruption.compare_exchange_strong(none, request);
    // Refused before run() has begun: run() finds the request instead.
    post(application, APPLICATION_QUIT);
}

void Application::quitOnInterrupt()
{
    platform::catchInterrupts([](platform::Interrupt request) {
        interrupted(request == platform::Interrupt::interrupt ? Interruption::interrupt : Interruption::terminate);
    });
}

Application::Application()
{
    theApplication.store(this, std::memory_order_release);
    platform::setFatalHandler(&platformFailed);
}

Application::~Application()
{
    // Not while a request is being reported to this application.
    std::lock_guard guard(interruptionLock);
    Application* self = this;
    theApplication.compare_exchange_strong(self, nullptr);
}

Application* Application::getApplication()
{
    return theApplication.load(std::memory_order_acquire);
}

bool Application::setPlatform(const char* name)
{
    return platform::selectDisplay(name);
}

const char* Application::getPlatformChoices()
{
    return platform::displayChoices();
}

bool Application::started()
{
    return true;
}

bool Application::quitting()
{
    return true;
}

// Both kinds of message set the signal: a pulse alone is lost when the loop is between its last empty
// pop and its wait, and the loop would sleep with the message queued.
void Application::queueMessage(Message* message, bool atFront)
{
    {
        system::Mutex::Lock lock(queueLock);
        if (atFront)
            queue.pushFront(message);
        else
            queue.pushBack(message);
    }
    wakeUp.signal();
}

bool Application::sendMessage(Message* message)
{
    queueMessage(message, true);
    return true;
}

bool Application::postMessage(Message* message)
{
    queueMessage(message, false);
    return true;
}

Message* Application::takeMessage()
{
    system::Mutex::Lock lock(queueLock);
    return queue.popFront();
}

// The thread is set before started(), so that what started() sets going (a window whose user closes it
// at once, say) can post to the application: a quit posted meanwhile ends the loop as soon as it begins.
// An application that could not start (its window did not open, say) has nothing to wait for: the loop
// does not begin, and the answer is false.
bool Application::run()
{
    {
        std::lock_guard guard(interruptionLock);
        setThread(system::Thread::current());
        if (interruption.load() != Interruption::none)
            postMessage(Message::create(APPLICATION_QUIT, this));
    }
    if (!started()) {
        setThread(nullptr);
        return false;
    }
    for (;;) {
        wakeUp.wait();
        while (Message* message = takeMessage()) {
            if (message->getTarget() == this && message->getWhat() == APPLICATION_QUIT) {
                message->release();
                quitting();
                setThread(nullptr);
                return true;
            }
            message->getTarget()->handle(message);
            message->release();
        }
    }
}

} // namespace tessera::application
