#include <tessera/system/Signal.h>

namespace tessera::system {

void Signal::signal()
{
    event.set();
}

void Signal::pulse()
{
    event.pulse();
}

void Signal::reset()
{
    event.reset();
}

// Returns at once when the signal is set; either way the return passes through the event's lock, after
// the signaller has let go of it.
void Signal::waitWithoutReset()
{
    event.wait();
}

void Signal::wait()
{
    event.wait();
    event.reset();
}

bool Signal::wait(std::uint32_t timeoutMilliseconds)
{
    if (!event.wait(timeoutMilliseconds))
        return false;
    event.reset();
    return true;
}

} // namespace tessera::system
