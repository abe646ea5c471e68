#include <tessera/application/Application.h>

#include <tessera/system/Thread.h>

#include <platform/Display.h>
#include <platform/Fatal.h>

#include <atomic>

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
    }
    platform::endProcessNow(255);
}

} // namespace

Application::Application()
{
    theApplication.store(this, std::memory_order_release);
    platform::setFatalHandler(&platformFailed);
}

Application::~Application()
{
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

// An application that could not start (its window did not open, say) has nothing to wait for: the loop
// does not begin, and the answer is false.
bool Application::run()
{
    if (!started())
        return false;
    setThread(system::Thread::current());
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
