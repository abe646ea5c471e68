/*
 * Counts the processors this process may run on, from its affinity mask rather than the machine's
 * total.
 */
#include "Win32Api.h"

#include <platform/Processors.h>

#include <bit>
#include <thread>

namespace tessera::platform {

std::uint32_t availableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
        unsigned count = std::thread::hardware_concurrency();
        return count ? count : 1;
    }
    // One set bit is one processor: mask 0b1011 gives 3.
    return std::uint32_t(std::popcount(static_cast<unsigned long long>(process)));
}

} // namespace tessera::platform
