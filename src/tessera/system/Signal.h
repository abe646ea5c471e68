#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <platform/Event.h>

#include <cstdint>

namespace tessera::system {

// A manual-reset event with a flag that records whether it is set, so that a waiter can skip the wait
// when the signal came first and can tell a real signal from a pulse. Any thread may signal, pulse,
// reset or wait.
//
// The flag is the event's own state, changed and read under the event's lock: signal() touches nothing
// after it has released a waiter, so a waiter that owns the signal may destroy it as soon as its wait
// returns.
class Signal : public Object {
    TESSERA_CLASS(Object, "Signal")

public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Sets the signal: waiting threads wake, and it stays set until reset or consumed by wait().
    void signal();
    // Releases the threads waiting at this moment; nothing stays set for a later waiter.
    void pulse();
    // Whether the signal is set.
    bool isSignalled() const { return event.isSet(); }
    // Clears the signal.
    void reset();

    // Waits until the signal is set or pulsed; returns at once when it is already set. Changes nothing.
    void waitWithoutReset();
    // The consuming wait: waitWithoutReset(), then reset(). A signal given before the call is consumed
    // without blocking; a pulse wakes the waiter and leaves nothing to consume.
    void wait();
    // As wait(), giving up after the time limit: answers whether the signal came (and was consumed).
    bool wait(std::uint32_t timeoutMilliseconds);

private:
    platform::Event event;
};

} // namespace tessera::system
