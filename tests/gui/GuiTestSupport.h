/*
 * Collects the calls that windows and views receive on their own threads, so that a test thread
 * can wait for them and then look at them. Recorder stamps an Event with the current thread,
 * appends it under a mutex and wakes the waiters, which scan the list again. Readers work on
 * copies, so more events may arrive while they loop. A test acts, waits for a name and then reads
 * the events, clearing the list first where older ones would satisfy the wait.
 */
#pragma once

#include "support/InputDriver.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <tessera/system/Thread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessera::gui::test {

using tessera::test::InputDriver;
using tessera::test::waitUntil;
using tessera::test::Watchdog;
using namespace std::chrono_literals;

// The thread a call ran on, recorded by the test subclasses.
inline system::Thread* here()
{
    return system::Thread::current();
}

} // namespace tessera::gui::test

namespace tessera::gui::test {

// One call of an overridable operation, as a test subclass saw it.
struct Event {
    std::string name;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    std::uint32_t word = 0;
    int key = 0;
    system::Thread* thread = nullptr;
    std::string text{}; // a key's name
};

class Recorder {
public:
    void add(Event event)
    {
        // Replaces whatever thread the caller filled in, so add has to run on the thread that is
        // to be recorded.
        event.thread = here();
        {
            std::lock_guard guard(mutex);
            events.push_back(std::move(event));
        }
        // The guard's scope has ended, so a woken waiter does not run straight into a held mutex.
        changed.notify_all();
    }

    std::vector<Event> snapshot() const
    {
        std::lock_guard guard(mutex);
        return events;
    }

    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> found;
        for (const Event& event : snapshot()) {
            if (event.name == name)
                found.push_back(event);
        }
        return found;
    }

    // The names in order, leaving out those given.
    std::vector<std::string> names(std::initializer_list<const char*> without = {}) const
    {
        std::vector<std::string> found;
        for (const Event& event : snapshot()) {
            bool skipped = false;
            for (const char* name : without)
                skipped = skipped || event.name == name;
            if (!skipped)
                found.push_back(event.name);
        }
        return found;
    }

    std::size_t count(const std::string& name) const { return named(name).size(); }

    void clear()
    {
        std::lock_guard guard(mutex);
        events.clear();
    }

    // Waits until an event satisfies the predicate.
    bool waitFor(std::function<bool(const Event&)> predicate, std::chrono::milliseconds limit = 10s) const
    {
        // The predicate runs with the mutex held and must not call back into this recorder, since
        // std::mutex is not recursive.
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] {
            for (const Event& event : events) {
                if (predicate(event))
                    return true;
            }
            return false;
        });
    }

    bool waitFor(const std::string& name, std::size_t times = 1, std::chrono::milliseconds limit = 10s) const
    {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, limit, [&] {
            // Events already in the list count too: with one there, waiting for two needs just one
            // more.
            std::size_t n = 0;
            for (const Event& event : events)
                n += event.name == name;
            return n >= times;
        });
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Event> events;
};

} // namespace tessera::gui::test
