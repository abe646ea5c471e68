#pragma once

#include <tessera/io/InputStream.h>
#include <tessera/io/OutputStream.h>

#include <cstdint>

namespace tessera::io {

// The process's standard input, output and error as streams. Each is one process-wide object, built on
// first use; the runtime library locks each stream, so any thread may use them. They live in io, whose
// stream interfaces they implement, so that io, which builds on system, is not included by it.
class System {
public:
    // The process's standard input as a stream.
    class StandardInputStream : public InputStream {
    public:
        // The bytes actually read, fewer at the end of the input.
        std::uint32_t read(void* buffer, std::uint32_t n) override;
        // n when the input could be moved forward, 0 when it cannot seek (a pipe or terminal).
        std::uint32_t skip(std::uint32_t n) override;
        // Always 1: how much a terminal or pipe holds is unknown.
        std::uint32_t available() override { return 1; }
        bool close() override { return false; }
    };

    // The process's standard output as a stream.
    class StandardOutputStream : public OutputStream {
    public:
        // The bytes actually written.
        std::uint32_t write(const void* buffer, std::uint32_t n) override;
        bool flush() override;
        bool close() override { return false; }
    };

    // The process's standard error as a stream.
    class StandardErrorStream : public OutputStream {
    public:
        std::uint32_t write(const void* buffer, std::uint32_t n) override;
        bool flush() override;
        bool close() override { return false; }
    };

    // Standard input.
    static StandardInputStream& in();
    // Standard output.
    static StandardOutputStream& out();
    // Standard error.
    static StandardErrorStream& err();
};

} // namespace tessera::io
