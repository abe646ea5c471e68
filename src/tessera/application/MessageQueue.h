#pragma once

#include <tessera/application/Message.h>
#include <tessera/application/Queue.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::application {

// A queue of pooled messages that takes over the reference of whoever hands a message to it: a message
// popped and released after handling goes back to the pool, and so does every message still queued when
// the queue is destroyed. The queue takes no lock: its owner guards it.
class MessageQueue : public Object {
    TESSERA_CLASS(Object, "MessageQueue")

public:
    MessageQueue() = default;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;
    ~MessageQueue() override { clear(); }

    // The message will be taken before every message already waiting.
    void pushFront(Message* message);
    // The message will be taken after every message already waiting.
    void pushBack(Message* message);
    // The first message, or null; the caller releases it (Message::release) once it has been handled.
    Message* popFront() { return queue.popFront(); }
    // Releases every queued message.
    void clear() { queue.clear(); }

    // Messages waiting.
    std::int32_t getCount() const { return queue.getCount(); }
    // Whether no message waits.
    bool isEmpty() const { return queue.isEmpty(); }

private:
    Queue<Message> queue;
};

} // namespace tessera::application
