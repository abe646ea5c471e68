#pragma once

#include <cstdint>

// A manual-reset event: once set it stays set, releasing every waiter, until it is reset.
namespace tessera::platform {

class Event {
public:
    explicit Event(bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Releases the threads waiting at this moment and leaves the event unset.
    void pulse();
    bool isSet() const;

    // Returns when the event is set or pulsed; at once when it is already set.
    void wait();
    // As wait(), giving up after the time limit; answers whether the event was set or pulsed.
    bool wait(std::uint32_t timeoutMilliseconds);

private:
    struct State;
    State* state;
};

} // namespace tessera::platform
