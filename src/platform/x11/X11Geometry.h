#pragma once

namespace tessera::platform::x11 {

// X has no empty windows: a window 0 pixels wide is 1 pixel wide on the server and 0 to its owner.
inline int serverExtent(int extent)
{
    return extent > 0 ? extent : 1;
}
inline int logicalExtent(int known, int server)
{
    return known == 0 && server == 1 ? 0 : server;
}

} // namespace tessera::platform::x11
