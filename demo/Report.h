#pragma once

#include <tessera/object/Exception.h>

#include <tessera/types/String.h>

#include <cstdio>
#include <new>

namespace tessera::demo {

// Runs a load and, when it throws, names what failed on standard error ("data/pellicle.jpg: The system
// cannot find the file specified.") before the exception goes on, so that it ends the process as before.
// The exception's own message stays as it is. Memory running out while loading becomes an Exception whose
// message says so, with what was being read ("out of memory reading data/pellicle.jpg"); it already names
// the file, so nothing more goes to standard error.
template <typename Load>
auto reportFailure(const char* what, Load load) -> decltype(load())
{
    try {
        return load();
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s: %s\n", what, error.toString().getText());
        std::fflush(stderr);
        throw;
    } catch (const std::bad_alloc&) {
        throw Exception(String("out of memory reading ") + what);
    }
}

} // namespace tessera::demo
