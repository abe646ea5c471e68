#pragma once

#include <tessera/application/Messenger.h>
#include <tessera/system/Signal.h>
#include <tessera/system/Thread.h>
#include <tessera/types/String.h>

#include <platform/Messages.h>

#include <cstddef>

namespace tessera::application {

// Thread messages of a looper's loop.
constexpr platform::UINT LOOPER_MESSAGE = platform::WM_USER + 100; // wParam: the Message*
constexpr platform::UINT LOOPER_PROBE = platform::WM_USER + 101;

// A messenger whose loop runs on a thread of its own, the operating system's thread message loop:
// framework messages travel to it as thread messages, and the window messages of windows created on that
// thread are dispatched by the same loop. Messages are handled in posting order; sendMessage has no
// urgent path.
//
// start and quit are called from a thread other than the looper thread; any thread may send and post.
// Handlers of a looper run on the looper thread only.
class Looper : public Messenger {
    TESSERA_CLASS(Messenger, "Looper")

public:
    // The looper's thread; its run() is the loop.
    class LooperThread : public system::Thread {
        TESSERA_CLASS(system::Thread, "LooperThread")

    public:
        // Windows do all their GL work on their looper thread, and the driver's shader compiler recurses
        // once per level of an expression: this holds what it needs for the sources ShaderProgram accepts,
        // with room to spare, also where the system's default is 1 MiB. Only the pages used are committed.
        static constexpr std::size_t STACK_SIZE = 16 * 1024 * 1024;

        // The thread of looper; started by Looper::start, with a stack of STACK_SIZE.
        explicit LooperThread(Looper* looper) : looper(looper) { setStackSize(STACK_SIZE); }
        bool run() override;
        // Null once the looper has been destroyed on this thread.
        Looper* getLooper() const { return looper; }

    private:
        friend class Looper;
        void discardRemaining();

        Looper* looper;
    };

    Looper() = default;
    // A looper destroyed on another thread quits and joins its thread; one destroyed on its own thread
    // (by a handler that gave up the last reference) lets the loop end after the current message.
    ~Looper() override;

    // Both post LOOPER_MESSAGE to the looper thread; false, with the message given back to the pool, when
    // the looper runs no loop or its thread can no longer take messages.
    bool sendMessage(Message* message) override;
    // Posts LOOPER_MESSAGE to the looper thread, as sendMessage does.
    bool postMessage(Message* message) override;
    // True: the loop runs on the looper's own thread.
    bool hasOwnThread() override { return true; }

    // Starts the looper thread and returns once its loop takes messages; false when it already has one.
    bool start();
    // Ends the loop after the messages posted before and joins the thread; false when there is no thread.
    // On the looper thread itself the loop ends, but the thread object stays until a quit() from another
    // thread collects it.
    bool quit();
    // Whether the looper's thread runs its loop.
    bool isRunning() const;

protected:
    // Set by the loop once the looper thread's queue accepts messages.
    system::Signal ready;

private:
    LooperThread* getLooperThread() const { return static_cast<LooperThread*>(getThread()); }
    bool queueMessage(Message* message);
};

} // namespace tessera::application
