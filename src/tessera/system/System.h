#pragma once

#include <tessera/io/InputStream.h>
#include <tessera/io/OutputStream.h>

#include <cstdint>

namespace tessera::system {

// The process's standard input, output and error as streams. Each is one process-wide object, built on
// first use; the runtime library locks each stream, so any thread may use them.
class System {
public:
    // The process's standard input as a stream.
    class StandardInputStream : public io::InputStream {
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
    class StandardOutputStream : public io::OutputStream {
    public:
        // The bytes actually written.
        std::uint32_t write(const void* buffer, std::uint32_t n) override;
        bool flush() override;
        bool close() override { return false; }
    };

    // The process's standard error as a stream.
    class StandardErrorStream : public io::OutputStream {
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

    // The CPUs this process may use now: its affinity mask, lowered to its CPU quota where one is set.
    // Machines shared through containers, CI runners or taskset leave a process fewer than they have.
    static std::uint32_t availableProcessors();
};

} // namespace tessera::system
