#include <tessera/system/System.h>

#include <platform/Processors.h>

namespace tessera::system {

std::uint32_t System::availableProcessors()
{
    return platform::availableProcessors();
}

} // namespace tessera::system
