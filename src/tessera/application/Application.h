#pragma once

#include <tessera/application/MessageQueue.h>
#include <tessera/application/Messenger.h>
#include <tessera/system/Mutex.h>
#include <tessera/system/Signal.h>
#include <tessera/types/String.h>

#include <atomic>
#include <cstdint>

namespace tessera::application {

// Addressed to the application: ends run().
constexpr std::uint32_t APPLICATION_QUIT = 0x80000001;

// What asked an application to quit from outside the process, if anything did.
enum class Interruption {
    none,
    interrupt, // Ctrl-C at the terminal or console (SIGINT)
    terminate, // a termination request (SIGTERM; the console's Ctrl-Break or close)
};

// The process's one messenger without a thread of its own: run() delivers its messages on the calling
// (main) thread until APPLICATION_QUIT arrives. Any thread may send and post to its handlers; the queue
// is guarded by the queue lock, held for one push or pop only.
class Application : public Messenger {
    TESSERA_CLASS(Messenger, "Application")

public:
    // Becomes the process's application (getApplication); count 1. Takes over what the platform cannot
    // carry on from: when the display is lost, a line on standard output naming it, then exit code 255.
    Application();
    // Stops being the process's application; messages still queued are released.
    ~Application() override;

    // At the front of the queue: handled before every message already waiting.
    bool sendMessage(Message* message) override;
    // At the back of the queue, after every message already waiting.
    bool postMessage(Message* message) override;
    // False: the loop runs on the thread that calls run().
    bool hasOwnThread() override { return false; }

    // Called by run() before the loop begins. Posts to the application's handlers are taken from the moment
    // started() is called (they are handled once the loop begins), so a quit asked while it runs ends the
    // loop as soon as it begins. A started() that answers false means the application could not start:
    // the loop does not begin, and what was posted meanwhile is dropped.
    virtual bool started();
    // Called by run() when APPLICATION_QUIT arrives, before it returns; does nothing by default.
    virtual bool quitting();

    // The loop; answers true when APPLICATION_QUIT has ended it, false at once when started() failed.
    // Posts answer false before run() and again afterwards.
    bool run();

    // The process's application, or null.
    static Application* getApplication();

    // Chooses the display back end of the process's windows by name, before the first window opens: "x11",
    // "headless" (off-screen rendering with no display server) or "wayland" on Linux, "win32" on Windows. It
    // wins over TESSERA_PLATFORM in the environment; without either, Wayland is taken when WAYLAND_DISPLAY
    // is set and DISPLAY is not, else the first choice (X11 on Linux).
    // False, changing nothing, for a name the build does not hold or once the first window has chosen.
    static bool setPlatform(const char* name);
    // The names setPlatform takes, as "x11, headless, wayland".
    static const char* getPlatformChoices();

    // Opt-in, off by default: when the user closes a window (its close box, the window manager's delete)
    // and afterwards no window of the process is open, the window posts APPLICATION_QUIT here, so run()
    // returns. A window whose closeRequested keeps it open ends nothing. Any thread may call both; a
    // window closed before run() is not seen (one closed while started() runs is).
    void setQuitWhenLastWindowCloses(bool quit) { quitWhenLastWindowCloses.store(quit); }
    // Whether closing the last window posts APPLICATION_QUIT.
    bool getQuitWhenLastWindowCloses() const { return quitWhenLastWindowCloses.load(); }

    // Opt-in, for the process's application: from now on an interrupt or termination request from outside
    // the process (Ctrl-C, SIGINT, SIGTERM, the console's close) no longer ends the process but posts
    // APPLICATION_QUIT here, so that run() ends in order, as after a close. One asked before the loop
    // begins ends it as soon as it begins; a second request ends the process at once. Any thread.
    void quitOnInterrupt();
    // The first request that asked the application to quit from outside; none when nothing did.
    Interruption getInterruption() const { return interruption.load(); }

private:
    static void interrupted(Interruption request);
    void queueMessage(Message* message, bool atFront);
    Message* takeMessage();

    MessageQueue queue;
    system::Mutex queueLock;
    system::Signal wakeUp;
    std::atomic<bool> quitWhenLastWindowCloses{false};
    std::atomic<Interruption> interruption{Interruption::none};
};

} // namespace tessera::application
