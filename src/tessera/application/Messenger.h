#pragma once

#include <tessera/application/Handler.h>
#include <tessera/container/Chain.h>
#include <tessera/types/String.h>

#include <atomic>

namespace tessera::system {
class Thread;
}

namespace tessera::application {

// A handler that owns a group of handlers (itself included) and the message loop that delivers their
// messages on one thread. Handlers are added and removed on the messenger's own thread (or before its
// loop runs); sendMessage and postMessage may be called from any thread.
class Messenger : public Handler {
    TESSERA_CLASS(Handler, "Messenger")

public:
    Messenger();
    ~Messenger() override;

    // Queue a message in the messenger's own way; the messenger owns the message from then on.
    virtual bool sendMessage(Message* message) = 0;
    // Queues a message behind those already waiting; false when it cannot be queued.
    virtual bool postMessage(Message* message) = 0;
    // Whether the messenger runs its loop on a thread of its own.
    virtual bool hasOwnThread() = 0;

    // Retains the handler; false for the messenger itself.
    bool addHandler(Handler* handler);
    // Releases the handler; false for the messenger itself and for a handler of another messenger.
    bool removeHandler(Handler* handler);
    // The handlers that belong to the messenger, itself included.
    const Chain<Handler>& getHandlers() const { return handlers; }

    // The thread that runs this messenger's loop; null while no loop runs.
    system::Thread* getThread() const { return thread.load(std::memory_order_acquire); }

protected:
    // Records the thread that runs the loop (null when none does); set by the loop itself.
    void setThread(system::Thread* loopThread) { thread.store(loopThread, std::memory_order_release); }

private:
    std::atomic<system::Thread*> thread{nullptr};
    Chain<Handler> handlers;
};

} // namespace tessera::application
