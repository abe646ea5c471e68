/*
 * Collects messages under one mutex and wakes the waiting threads after each addition. Both waits
 * scan the log from its start, so an entry added before the wait began counts too. Calling clear()
 * first limits a wait to what comes later.
 */
#include "MessageLog.h"

namespace tessera::test {

void MessageLog::add(const Logged& entry)
{
    {
        std::lock_guard guard(mutex);
        entries.push_back(entry);
    }
    changed.notify_all();
}

std::vector<Logged> MessageLog::snapshot() const
{
    std::lock_guard guard(mutex);
    return entries;
}

void MessageLog::clear()
{
    std::lock_guard guard(mutex);
    entries.clear();
}

bool MessageLog::waitFor(const std::function<bool(const Logged&)>& predicate, std::chrono::milliseconds limit) const
{
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, limit, [&] {
        for (const Logged& entry : entries) {
            // Runs with the mutex held: a predicate that calls back into this log would deadlock.
            if (predicate(entry))
                return true;
        }
        return false;
    });
}

bool MessageLog::waitFor(platform::UINT message, std::size_t times, std::chrono::milliseconds limit) const
{
    std::unique_lock guard(mutex);
    return changed.wait_for(guard, limit, [&] {
        // Recounted from zero on each wake-up, so a clear() during the wait also discards the
        // progress made.
        std::size_t n = 0;
        for (const Logged& entry : entries)
            n += entry.message == message;
        return n >= times;
    });
}

std::size_t MessageLog::count(platform::UINT message, platform::HWND window) const
{
    std::lock_guard guard(mutex);
    std::size_t n = 0;
    for (const Logged& entry : entries)
        n += entry.message == message && (!window || entry.window == window);
    return n;
}

} // namespace tessera::test
