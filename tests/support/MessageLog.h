#pragma once

#include <platform/Handles.h>
#include <platform/Messages.h>
#include <platform/Thread.h>
#include <platform/Window.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace tessera::test {

// One message as a test's window procedure saw it.
struct Logged {
    platform::HWND window = nullptr;
    platform::UINT message = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    platform::ThreadId thread = 0;
    platform::RECT paint{};
    platform::LONG_PTR userData = 0;
};

// Messages that reached a recording procedure, for any thread to wait on.
class MessageLog {
public:
    void add(const Logged& entry);
    std::vector<Logged> snapshot() const;
    void clear();

    // Waits (up to a generous limit) until an entry satisfies the predicate; answers whether one did.
    bool waitFor(const std::function<bool(const Logged&)>& predicate,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until the message has arrived at least `times` times.
    bool waitFor(platform::UINT message, std::size_t times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // How often the message arrived, at the given window or at any.
    std::size_t count(platform::UINT message, platform::HWND window = nullptr) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Logged> entries;
};

} // namespace tessera::test
