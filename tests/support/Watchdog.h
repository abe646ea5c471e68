#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tessera::test {

// Ends the process with a message if the scope it guards is still running after the time limit, so a
// stuck loop fails its test instead of hanging the run. The limits are generous: the machines are loaded.
class Watchdog {
public:
    // what names the guarded work in the message; by default the running test.
    explicit Watchdog(std::chrono::seconds limit = std::chrono::seconds(60), const char* what = nullptr);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

// Polls the condition until it holds or the limit has passed; answers whether it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

} // namespace tessera::test
