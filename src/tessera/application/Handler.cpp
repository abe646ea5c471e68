/*
 * Routes messages to a target handler through the messenger it belongs to. Each send or post first
 * looks for a messenger with a thread and answers false without one, destroying any message the
 * caller passed in. A send from the loop's own thread calls handle() directly; other sends, and
 * all posts, are passed to the messenger.
 */
#include <tessera/application/Handler.h>

#include <tessera/application/Message.h>
#include <tessera/application/Messenger.h>
#include <tessera/system/Thread.h>

namespace tessera::application {

namespace {

// The messenger whose loop delivers to the target, or null when it runs none.
Messenger* runningMessenger(Handler* target)
{
    Messenger* messenger = target ? target->getMessenger() : nullptr;
    // Application::run() sets its thread on entry and clears it on quit, so outside the loop its
    // handlers are refused here.
    return messenger && messenger->getThread() ? messenger : nullptr;
}

bool onLoopThread(Messenger* messenger)
{
    return messenger->getThread() == system::Thread::current();
}

} // namespace

Handler::~Handler()
{
    if (Messenger* owner = getMessenger())
        owner->removeHandler(this);
    unlink();
}

bool Handler::handle(Message*)
{
    return true;
}

bool Handler::send(Handler* target, std::uint32_t what)
{
    Messenger* messenger = runningMessenger(target);
    if (!messenger)
        return false;
    if (onLoopThread(messenger)) {
        // Lives on the stack for this one synchronous call, so handle() must not keep the pointer.
        Message message(what, target);
        target->handle(&message);
        message.clearParameters();
        return true;
    }
    return messenger->sendMessage(Message::create(what, target));
}

bool Handler::send(Message* message)
{
    Messenger* messenger = runningMessenger(message->getTarget());
    if (!messenger) {
        Message::destroy(message);
        return false;
    }
    if (onLoopThread(messenger)) {
        message->getTarget()->handle(message);
        Message::destroy(message);
        return true;
    }
    return messenger->sendMessage(message);
}

bool post(Handler* target, std::uint32_t what)
{
    Messenger* messenger = runningMessenger(target);
    if (!messenger)
        return false;
    // No shortcut on the loop thread, unlike send().
    return messenger->postMessage(Message::create(what, target));
}

bool post(Message* message)
{
    Messenger* messenger = runningMessenger(message->getTarget());
    if (!messenger) {
        Message::destroy(message);
        return false;
    }
    return messenger->postMessage(message);
}

} // namespace tessera::application
