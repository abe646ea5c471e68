#pragma once

#include <cstddef>

namespace tessera::test {

// Recurses until about `bytes` of stack are in use, writing to every frame, and answers a value that
// depends on each frame so that no compiler folds the recursion away. On a thread whose stack is smaller
// the process ends with a crash.
[[gnu::noinline]] inline std::size_t useStack(std::size_t bytes)
{
    volatile char frame[16 * 1024];
    frame[0] = static_cast<char>(bytes & 0x7f);
    frame[sizeof frame - 1] = 1;
    if (bytes <= sizeof frame)
        return static_cast<std::size_t>(frame[0]) + 1;
    return useStack(bytes - sizeof frame) + static_cast<std::size_t>(frame[sizeof frame - 1]);
}

} // namespace tessera::test
