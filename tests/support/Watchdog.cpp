/*
 * Runs a second thread beside the guarded scope, which sleeps until the destructor sets done or
 * the limit passes, and in the latter case aborts the process. Polling with waitUntil is
 * independent of it.
 */
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessera::test {

namespace {

std::string describe(const char* what)
{
    if (what)
        return what;
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    return running ? std::string(running->test_suite_name()) + "." + running->name() : "test";
}

} // namespace

// The name is copied on the calling thread, so what need not outlive the constructor.
Watchdog::Watchdog(std::chrono::seconds limit, const char* what)
    : guard([this, limit, name = describe(what)] {
          std::unique_lock lock(mutex);
          // The predicate ignores spurious wake-ups and catches a done set before the wait began.
          if (!finished.wait_for(lock, limit, [this] { return done; })) {
              std::fprintf(stderr, "watchdog: %s still running after %llds\n", name.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::abort();
          }
      })
{
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    guard.join();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check catches a condition that came true during the final sleep.
    return condition();
}

} // namespace tessera::test
