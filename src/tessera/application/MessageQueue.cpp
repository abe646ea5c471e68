#include <tessera/application/MessageQueue.h>

namespace tessera::application {

// The push adds the queue's reference; the creator's is the one given back, so a handled message ends
// at a count of 1 and its release returns it to the pool.
void MessageQueue::pushFront(Message* message)
{
    queue.pushFront(message);
    --message->referenceCount;
}

void MessageQueue::pushBack(Message* message)
{
    queue.pushBack(message);
    --message->referenceCount;
}

} // namespace tessera::application
