#include "WindowingBackend.h"

namespace tessera::platform::windowing {

const Backend* backend()
{
    return &x11Backend();
}

} // namespace tessera::platform::windowing
