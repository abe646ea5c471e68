#pragma once

// Back-end helpers shared by the file and directory sources: a file's status as the framework's file times.

#include <cstdint>
#include <ctime>

namespace tessera::platform::posix {

struct FileStatus {
    std::uint64_t creation = 0;
    std::uint64_t lastAccess = 0;
    std::uint64_t lastWrite = 0;
    std::uint64_t size = 0;
    bool directory = false;
    bool ownerWritable = false;
};

// Seconds and nanoseconds since 1970 as 100-nanosecond ticks since 1601; 0 for an earlier instant.
std::uint64_t fileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// Status of the file open as fd (name null) or of the entry name inside the directory open as fd, symbolic
// links followed. False with errno set on failure.
bool readFileStatus(int fd, const char* name, FileStatus& status, bool followLinks = true);

} // namespace tessera::platform::posix
