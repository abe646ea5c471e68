#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tessera::test {

// Ends the process with a message if the scope it guards is still running after the time limit, so a
// stuck loop fails its test instead of hanging the run. The limits are generous: the machines are loaded.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(60), const char* what = "test")
        : guard([this, limit, what] {
              std::unique_lock lock(mutex);
              if (!finished.wait_for(lock, limit, [this] { return done; })) {
                  std::fprintf(stderr, "watchdog: %s still running after %llds\n", what,
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        guard.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

} // namespace tessera::test
