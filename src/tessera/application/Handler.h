#pragma once

#include <tessera/container/Chainable.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <atomic>
#include <cstdint>

namespace tessera::application {

class Message;
class Messenger;

// Receives messages. Messages reach handle() on the thread of the handler's messenger only, so a handler
// needs no lock for its own state as long as other threads reach it through messages.
class Handler : public Object, public Chainable<Handler> {
    TESSERA_CLASS(Object, "Handler")

public:
    Handler() = default;
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;
    ~Handler() override;

    // Receives one message; the default does nothing and answers true.
    virtual bool handle(Message* message);

    // Sends `what` to the target: handled before this returns when called on the thread of the target's
    // messenger, queued ahead of waiting messages otherwise. False when the target's messenger runs no
    // loop. The handler it is called on takes no part.
    bool send(Handler* target, std::uint32_t what);
    // The same for a message built with Message::create (and its parameters); the message belongs to the
    // messenger from then on, also when the answer is false.
    bool send(Message* message);

    // The messenger whose loop delivers this handler's messages, or null.
    Messenger* getMessenger() const { return messenger.load(std::memory_order_acquire); }

private:
    friend class Messenger;

    std::atomic<Messenger*> messenger{nullptr};
};

// Queues `what` for the target behind the messages already waiting. False, with nothing queued, when the
// target belongs to no messenger or its messenger runs no loop.
bool post(Handler* target, std::uint32_t what);
// The same for a message built with Message::create; the message is given up in either case.
bool post(Message* message);

} // namespace tessera::application
