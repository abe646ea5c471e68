#include <tessera/application/Application.h>

#include <tessera/system/Thread.h>

#include <atomic>

namespace tessera::application {

namespace {

std::atomic<Application*> theApplication{nullptr};

} // namespace

Application::Application()
{
    theApplication.store(this, std::memory_order_release);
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
    setThread(system::Thread::current());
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
