/*
 * Keeps one error code per thread, so a failure on one thread leaves the others' codes alone.
 */
#include <platform/LastError.h>

namespace tessera::platform {

namespace {

thread_local std::uint32_t lastError = ERROR_SUCCESS;

} // namespace

std::uint32_t getLastError()
{
    return lastError;
}

void setLastError(std::uint32_t code)
{
    lastError = code;
}

void setLastErrorFromErrno(int error)
{
    lastError = errorFromErrno(error);
}

} // namespace tessera::platform
