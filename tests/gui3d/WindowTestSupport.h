#pragma once

#include "X11TestSupport.h"

#include <platform/MessageQueue.h>
#include <platform/Window.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// Real windows for the interface root's tests: the platform tests' window thread and X connection, and a
// log of the messages reaching the view's own procedure.
namespace tessera::gui3d::test {

using namespace std::chrono_literals;
using namespace tessera::platform;

using tessera::platform::test::Server;
using tessera::platform::test::waitUntil;
using tessera::platform::test::WindowThread;

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    void add(const Logged& entry)
    {
        {
            std::lock_guard guard(mutex);
            entries.push_back(entry);
        }
        changed.notify_all();
    }
    void clear()
    {
        std::lock_guard guard(mutex);
        entries.clear();
    }
    std::size_t count(UINT message) const
    {
        std::lock_guard guard(mutex);
        std::size_t n = 0;
        for (const Logged& entry : entries)
            n += entry.message == message;
        return n;
    }
    // Waits until the message has arrived at least `times` times.
    bool waitFor(UINT message, std::size_t times = 1, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] {
            std::size_t n = 0;
            for (const Logged& entry : entries)
                n += entry.message == message;
            return n >= times;
        });
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Logged> entries;
};

} // namespace tessera::gui3d::test
