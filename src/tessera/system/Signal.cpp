#include <tessera/system/Signal.h>

namespace tessera::system {

void Signal::signal()
{
    signalled.store(true, std::memory_order_release);
    event.set();
}

void Signal::pulse()
{
    signalled.store(false, std::memory_order_release);
    event.pulse();
}

// The event is reset even when the flag is already clear: a signal() racing with a consuming wait can
// leave the event set with the flag clear, and every later wait would then return at once.
void Signal::reset()
{
    event.reset();
    signalled.store(false, std::memory_order_release);
}

void Signal::waitWithoutReset()
{
    if (!isSignalled())
        event.wait();
}

void Signal::wait()
{
    waitWithoutReset();
    reset();
}

} // namespace tessera::system
