/*
 * Asks the operating system for the process's own memory figures, through the process status API
 * on Windows and through /proc elsewhere. On either side one helper fetches the figure and the
 * public functions pick the field, so an empty optional from the helper goes straight to the
 * caller.
 */
#include "support/PeakMemory.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>
#else
#include <fstream>
#include <sstream>
#include <string>
#endif

namespace tessera::test {

#ifdef _WIN32

namespace {

std::optional<PROCESS_MEMORY_COUNTERS> counters()
{
    PROCESS_MEMORY_COUNTERS result{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &result, sizeof result))
        return std::nullopt;
    return result;
}

} // namespace

std::optional<std::uint64_t> currentMemory()
{
    auto result = counters();
    return result ? std::optional<std::uint64_t>(result->WorkingSetSize) : std::nullopt;
}

std::optional<std::uint64_t> peakMemory()
{
    auto result = counters();
    return result ? std::optional<std::uint64_t>(result->PeakWorkingSetSize) : std::nullopt;
}

bool resetPeakMemory()
{
    return false;
}

#else

namespace {

// A "Key:   1234 kB" line of /proc/self/status.
std::optional<std::uint64_t> statusField(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The key must start the line and be followed by its colon. For "VmRSS:   1234 kB" the text
    // after the first 6 characters is parsed, and 1234 becomes 1263616 bytes.
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            std::uint64_t kilobytes = 0;
            if (fields >> kilobytes)
                return kilobytes * 1024;
        }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> currentMemory()
{
    return statusField("VmRSS");
}

std::optional<std::uint64_t> peakMemory()
{
    return statusField("VmHWM");
}

bool resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the write, so without the flush a refusal by the kernel would come after
    // the state is tested. A file that did not open also answers false.
    clear.flush();
    return static_cast<bool>(clear);
}

#endif

} // namespace tessera::test
