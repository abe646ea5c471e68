#pragma once

#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::io {

// The one mapping from the system's error codes to the IOException family: the class and message of the
// code's table row, or a plain IOException for a code without a row. Call it on the thread whose system
// call failed, right after the call.
[[noreturn]] void throwSystemError(std::uint32_t code);
[[noreturn]] void throwLastError();

// The same mapping for a failure on a named file. A code with a table row gives its row's class and
// message as above. Any other code gives an IOException that says what failed and where: the reason, the
// operation ("opening", "seeking in", ...) and the file, such as "access denied opening data/pellicle.jpg".
[[noreturn]] void throwSystemError(std::uint32_t code, const char* operation, const String& fileName);
[[noreturn]] void throwLastError(const char* operation, const String& fileName);

} // namespace tessera::io
