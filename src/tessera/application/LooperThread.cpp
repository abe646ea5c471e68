#include <tessera/application/Looper.h>

#include <tessera/application/Handler.h>
#include <tessera/application/Message.h>

#include <platform/MessageQueue.h>
#include <platform/Thread.h>

namespace tessera::application {

namespace {

constexpr std::uint32_t PROBE_RETRY_MILLISECONDS = 5;

Message* carriedMessage(const platform::MSG& message)
{
    return reinterpret_cast<Message*>(message.wParam);
}

} // namespace

// The start routine has already created this thread's queue; the probe proves it takes messages.
bool Looper::LooperThread::run()
{
    platform::ThreadId self = system::Thread::current()->getId();
    while (!platform::postThreadMessage(self, LOOPER_PROBE, 0, 0))
        platform::sleep(PROBE_RETRY_MILLISECONDS);
    looper->ready.signal();
    platform::MSG message;
    while (looper && platform::getMessage(message)) {
        if (message.hwnd) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
        } else if (message.message == LOOPER_MESSAGE) {
            // The looper owns every message it receives.
            Message* carried = carriedMessage(message);
            carried->getTarget()->handle(carried);
            Message::destroy(carried);
        }
    }
    discardRemaining();
    return true;
}

// Messages that arrive after the quit are not handled, but their records go back to the pool; the queue
// is closed first, so that later posts fail and their senders learn it.
void Looper::LooperThread::discardRemaining()
{
    platform::closeMessageQueue();
    platform::MSG message;
    while (platform::peekMessage(message))
        if (!message.hwnd && message.message == LOOPER_MESSAGE)
            Message::destroy(carriedMessage(message));
}

} // namespace tessera::application
