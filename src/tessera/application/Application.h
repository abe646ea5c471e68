#pragma once

#include <tessera/application/MessageQueue.h>
#include <tessera/application/Messenger.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::application {

// Addressed to the application: ends run().
constexpr std::uint32_t APPLICATION_QUIT = 0x80000001;

// The process's one messenger without a thread of its own: run() delivers its messages on the calling
// (main) thread until APPLICATION_QUIT arrives. Any thread may send and post to its handlers; the queue
// is guarded by the queue lock, held for one push or pop only.
class Application : public Messenger {
    TESSERA_CLASS(Messenger, "Application")

public:
    Application();
    ~Application() override;

    // At the front of the queue: handled before every message already waiting.
    bool sendMessage(Message* message) override;
    bool postMessage(Message* message) override;
    bool hasOwnThread() override { return false; }

    // Called by run() before the loop begins, and when the quit message arrives. A started() that answers
    // false means the application could not start: the loop does not begin.
    virtual bool started();
    virtual bool quitting();

    // The loop; answers true when APPLICATION_QUIT has ended it, false at once when started() failed.
    // Posts answer false again afterwards.
    bool run();

    // The process's application, or null.
    static Application* getApplication();

private:
    void queueMessage(Message* message, bool atFront);
    Message* takeMessage();

    MessageQueue queue;
    system::Mutex queueLock;
    system::Signal wakeUp;
};

} // namespace tessera::application
