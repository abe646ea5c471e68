#pragma once

#include <cstdint>
#include <optional>

namespace tessera::test {

// The process's resident memory now and at its peak, in bytes, where the system tells (Linux: VmRSS
// and VmHWM; Windows: the working set and its peak). resetPeakMemory starts a new peak at the current
// size where the system allows it (Linux) and answers whether it did.
std::optional<std::uint64_t> currentMemory();
std::optional<std::uint64_t> peakMemory();
bool resetPeakMemory();

} // namespace tessera::test
