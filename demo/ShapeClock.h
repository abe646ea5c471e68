#pragma once

#include <cstdint>

namespace tessera::demo {

// The wire loop's clock: film time in milliseconds, counted from a chosen start. It runs on a monotonic
// clock, so steps of the system time do not move it, and an update counts at most MAX_STEP_MS of the real
// time since the previous one: after a stall (a stopped process, a suspended machine, a frame that took
// seconds) the morph goes on from where it was instead of jumping. At the ticker's 20 ms per frame the
// film time is the real time, and a shape still lasts 5 seconds; frames slower than MAX_STEP_MS make the
// morph slower with them, as the film's relaxation already is (a fixed 0.05 s per frame).
class ShapeClock {
public:
    // Readings of the clock underneath, in milliseconds from any origin.
    using Source = std::uint64_t (*)();

    // Five frames of the ticker's period.
    static constexpr std::int64_t MAX_STEP_MS = 100;

    // Reads the system's monotonic clock.
    explicit ShapeClock(std::int64_t start = 0);
    // Reads source instead (a test's clock).
    ShapeClock(std::int64_t start, Source source);

    // The film time becomes start, counted on from the clock's reading now.
    void reset(std::int64_t start);
    // Reads the clock and counts the time since the last reading, at most MAX_STEP_MS and never less than 0
    // (a source that goes back counts as one that stood still); answers the new film time.
    std::int64_t update();

    std::int64_t getCurrent() const { return current; }
    // What the last update counted; 0 after reset.
    std::int64_t getElapsed() const { return elapsed; }

    // From now on the clock reads source; the next update counts from its first reading.
    void setSource(Source source);

private:
    Source source;
    std::uint64_t lastReading = 0;
    std::int64_t current = 0;
    std::int64_t elapsed = 0;
};

} // namespace tessera::demo
