#include <platform/Event.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessera::platform {

// Every set and pulse starts a new generation, so a waiter released by a pulse can tell it from a
// spurious wake-up even though the event is unset again by the time it runs.
struct Event::State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    std::uint64_t generation = 0;
};

Event::Event(bool initiallySet) : state(new State)
{
    state->set = initiallySet;
}

Event::~Event()
{
    delete state;
}

// Notifies under the lock: a released waiter may destroy the event as soon as it returns.
void Event::set()
{
    std::lock_guard lock(state->mutex);
    state->set = true;
    ++state->generation;
    state->changed.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(state->mutex);
    state->set = false;
}

void Event::pulse()
{
    std::lock_guard lock(state->mutex);
    state->set = false;
    ++state->generation;
    state->changed.notify_all();
}

bool Event::isSet() const
{
    std::lock_guard lock(state->mutex);
    return state->set;
}

void Event::wait()
{
    std::unique_lock lock(state->mutex);
    std::uint64_t generation = state->generation;
    state->changed.wait(lock, [this, generation] { return state->set || state->generation != generation; });
}

bool Event::wait(std::uint32_t timeoutMilliseconds)
{
    std::unique_lock lock(state->mutex);
    std::uint64_t generation = state->generation;
    return state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                                   [this, generation] { return state->set || state->generation != generation; });
}

} // namespace tessera::platform
