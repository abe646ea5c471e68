#pragma once

#include <tessera/object/Exception.h>

#include <cstdio>

namespace tessera::demo {

// Runs a load and, when it throws, names what failed on standard error ("data/pellicle.jpg: The system
// cannot find the file specified.") before the exception goes on, so that it ends the process as before.
// The exception's own message stays as it is.
template <typename Load>
auto reportFailure(const char* what, Load load) -> decltype(load())
{
    try {
        return load();
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s: %s\n", what, error.toString().getText());
        std::fflush(stderr);
        throw;
    }
}

} // namespace tessera::demo
