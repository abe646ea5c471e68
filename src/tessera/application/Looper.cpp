#include <tessera/application/Looper.h>

#include <tessera/application/Message.h>

#include <platform/MessageQueue.h>

namespace tessera::application {

Looper::~Looper()
{
    LooperThread* thread = getLooperThread();
    if (!thread)
        return;
    if (thread == system::Thread::current()) {
        // The loop is below us on this very thread: cut it loose and let its own reference end it.
        thread->looper = nullptr;
        setThread(nullptr);
        thread->release();
        return;
    }
    quit();
}

bool Looper::start()
{
    if (getThread())
        return false;
    ready.reset();
    LooperThread* thread = new LooperThread(this);
    setThread(thread);
    thread->start(false);
    ready.waitWithoutReset();
    return true;
}

bool Looper::quit()
{
    LooperThread* thread = getLooperThread();
    if (!thread)
        return false;
    platform::postThreadMessage(thread->getId(), platform::WM_QUIT, 0, 0);
    if (thread->join()) {
        setThread(nullptr);
        thread->release();
    }
    return true;
}

bool Looper::isRunning() const
{
    system::Thread* thread = getThread();
    return thread && thread->isRunning();
}

bool Looper::sendMessage(Message* message)
{
    return queueMessage(message);
}

bool Looper::postMessage(Message* message)
{
    return queueMessage(message);
}

// A message that cannot be queued goes back to the pool at once and the caller learns of it.
bool Looper::queueMessage(Message* message)
{
    system::Thread* thread = getThread();
    if (thread &&
        platform::postThreadMessage(thread->getId(), LOOPER_MESSAGE, reinterpret_cast<platform::WPARAM>(message), 0))
        return true;
    Message::destroy(message);
    return false;
}

} // namespace tessera::application
