#include <tessera/application/Messenger.h>

namespace tessera::application {

// Being its own member must not keep the messenger alive: the chain's reference is given back at once.
Messenger::Messenger()
{
    handlers.add(this);
    messenger.store(this, std::memory_order_release);
    release();
}

// The extra reference keeps the removal of its own membership from destroying it a second time.
Messenger::~Messenger()
{
    retain();
    handlers.remove(this);
    messenger.store(nullptr, std::memory_order_release);
    while (Handler* handler = handlers.getFirst()) {
        handler->messenger.store(nullptr, std::memory_order_release);
        handlers.remove(handler);
    }
}

bool Messenger::addHandler(Handler* handler)
{
    if (handler == this)
        return false;
    handlers.add(handler);
    handler->messenger.store(this, std::memory_order_release);
    return true;
}

bool Messenger::removeHandler(Handler* handler)
{
    if (handler == this || handler->getMessenger() != this)
        return false;
    handler->messenger.store(nullptr, std::memory_order_release);
    handlers.remove(handler);
    return true;
}

} // namespace tessera::application
