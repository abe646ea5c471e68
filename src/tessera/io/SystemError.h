#pragma once

#include <cstdint>

namespace tessera::io {

// The one mapping from the system's error codes to the IOException family: the class and message of the
// code's table row, or a plain IOException for a code without a row. Call it on the thread whose system
// call failed, right after the call.
[[noreturn]] void throwSystemError(std::uint32_t code);
[[noreturn]] void throwLastError();

} // namespace tessera::io
