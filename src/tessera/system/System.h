#pragma once

#include <cstdint>

namespace tessera::system {

// What the system tells about the process itself. The process's standard streams are io::System's: they
// are io streams.
class System {
public:
    // The CPUs this process may use now: its affinity mask, lowered to its CPU quota where one is set.
    // Machines shared through containers, CI runners or taskset leave a process fewer than they have.
    static std::uint32_t availableProcessors();
};

} // namespace tessera::system
