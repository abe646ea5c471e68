#pragma once

#include <cstdint>

// The processors this process may run on, as opposed to the machine's count: containers, CI runners, CPU
// affinity masks and CPU quotas often leave a process far fewer than the machine has.
namespace tessera::platform {

// The CPUs the calling process may use now: its affinity mask, lowered to a CPU quota where one is set
// (a cgroup's cpu.max, rounded up). Never less than 1.
std::uint32_t availableProcessors();

} // namespace tessera::platform
