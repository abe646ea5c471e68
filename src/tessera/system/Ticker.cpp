#include <tessera/system/Ticker.h>

namespace tessera::system {

Ticker::Ticker() : thread(this)
{
}

Ticker::~Ticker()
{
    stop();
}

bool Ticker::tick()
{
    return true;
}

bool Ticker::arm()
{
    return timer.set(0, static_cast<std::uint32_t>(period > 0 ? period : 0));
}

// The thread starts with waitUntilRunning, so that a stop() right after start() finds it running and
// waits for it instead of leaving it to run under a destroyed ticker.
bool Ticker::start()
{
    running.store(true, std::memory_order_release);
    if (!thread.isRunning())
        thread.start(true);
    return arm();
}

std::int32_t Ticker::setPeriod(std::int32_t milliseconds)
{
    period = milliseconds;
    if (running.load(std::memory_order_acquire))
        return arm() ? 1 : 0;
    return period;
}

// The timer fires once more after the flag is cleared, so that the ticker thread wakes and sees it.
void Ticker::stop()
{
    if (!thread.isRunning() && !running.load(std::memory_order_acquire)) {
        thread.join();
        return;
    }
    timer.cancel();
    running.store(false, std::memory_order_release);
    timer.set(0, 1);
    thread.join();
    timer.cancel();
}

bool Ticker::TickerThread::run()
{
    ticker->timer.wait();
    while (ticker->running.load(std::memory_order_acquire)) {
        ticker->tick();
        ticker->timer.wait();
    }
    ticker->timer.cancel();
    return true;
}

} // namespace tessera::system
