#pragma once

#include <tessera/object/Object.h>
#include <tessera/system/Thread.h>
#include <tessera/types/String.h>

#include <platform/WaitableTimer.h>

#include <atomic>
#include <cstdint>

namespace tessera::system {

// Calls its virtual tick() once per period on a thread of its own, driven by a waitable timer. A tick that
// takes longer than the period does not queue up further calls: the next one follows directly.
//
// The owner calls start, setPeriod and stop (and destroys the ticker); tick() runs on the ticker thread,
// so whatever it touches must be safe to use from there. A subclass calls stop() in its own destructor,
// so that no tick runs while the subclass part is being destroyed.
class Ticker : public Object {
    TESSERA_CLASS(Object, "Ticker")

public:
    // The thread that waits for the timer; embedded in its ticker and never released to destruction.
    class TickerThread : public Thread {
        TESSERA_CLASS(Thread, "TickerThread")

    public:
        // The thread of ticker.
        explicit TickerThread(Ticker* ticker) : ticker(ticker) {}
        bool run() override;

    private:
        Ticker* ticker;
    };

    // The period of a new ticker, in milliseconds.
    static constexpr std::int32_t DEFAULT_PERIOD = 1000;

    Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;
    ~Ticker() override;

    // Called once per period on the ticker thread; the default does nothing.
    virtual bool tick();

    // Starts ticking: the first tick at once, then every period. Answers whether the timer was armed.
    bool start();
    // Stores the period in milliseconds; a running ticker re-arms its timer with it and answers whether
    // that worked (1 or 0); a ticker that is not running answers the period.
    std::int32_t setPeriod(std::int32_t milliseconds);
    // The period in milliseconds.
    std::int32_t getPeriod() const { return period; }
    // Stops ticking and waits for the ticker thread to end: no tick runs after stop() has returned.
    void stop();
    // Whether the ticker runs (between start and stop).
    bool isTicking() const { return running.load(std::memory_order_acquire); }

private:
    bool arm();

    TickerThread thread;
    std::int32_t period = DEFAULT_PERIOD;
    std::atomic<bool> running{false};
    platform::WaitableTimer timer;
};

} // namespace tessera::system
