/*
 * Exposes the calling thread's Win32 last error, also storing errno values there once
 * errorFromErrno has translated them.
 */
#include "Win32Api.h"

namespace tessera::platform {

std::uint32_t getLastError()
{
    return ::GetLastError();
}

void setLastError(std::uint32_t code)
{
    ::SetLastError(code);
}

void setLastErrorFromErrno(int error)
{
    ::SetLastError(errorFromErrno(error));
}

} // namespace tessera::platform
